// Repaint yardstick: a Qt Widgets program that does nothing but change a few labels at the
// meter's frame rate, in a window of the main window's size and, with --graph, a second window
// of the graph's. It shows what showing each frame the plain Qt Widgets way costs on the machine,
// and how much that moves from run to run.
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Labels along the top of a window, each as wide as a reading.
void AddLabels(QWidget *window, int count, std::vector<QLabel *> &labels)
{
    for (int i = 0; i < count; ++i) {
        auto *label = new QLabel(QStringLiteral("0"), window);
        label->setGeometry(20 + (i % 8) * 110, 20 + (i / 8) * 30, 100, 24);
        labels.push_back(label);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Changes a second."),
                                  QStringLiteral("N"), QStringLiteral("53"));
    const QCommandLineOption mainLabels(QStringLiteral("labels"),
                                        QStringLiteral("Labels changed in the main window."),
                                        QStringLiteral("N"), QStringLiteral("6"));
    const QCommandLineOption graph(QStringLiteral("graph"),
                                   QStringLiteral("A second window with one label changed."));
    parser.addOptions({rate, mainLabels, graph});
    parser.addHelpOption();
    parser.process(app);

    std::vector<QLabel *> labels;
    QWidget main;
    main.setFixedSize(950, 678);
    AddLabels(&main, parser.value(mainLabels).toInt(), labels);
    main.show();
    std::unique_ptr<QWidget> second;
    if (parser.isSet(graph)) {
        second = std::make_unique<QWidget>();
        second->setFixedSize(760, 520);
        AddLabels(second.get(), 1, labels);
        second->show();
    }

    int count = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const QString text = QString::number(++count);
        for (QLabel *label : labels)
            label->setText(text);
    });
    tick.start(qRound(1000.0 / std::max(1, parser.value(rate).toInt())));
    return QApplication::exec();
}
