// Start-up yardstick: the least Qt Widgets program with a window of the main window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(950, 678);
    window.show();
    return QApplication::exec();
}
