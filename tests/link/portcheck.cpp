// Opens a port the way the program does and prints what the user would be told, so tests can
// run it as another user: "portcheck probe|open PATH" prints "ok" or the message text.
#include "link/porterrors.h"
#include "link/portnames.h"
#include "link/serialportservice.h"

#include <cstdio>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: portcheck probe|open PATH\n", stderr);
        return 2;
    }
    const QString &path = args.at(2);
    QString text = QStringLiteral("ok");
    if (args.at(1) == QLatin1String("probe")) {
        PortError why;
        if (!ProbePort(path, &why)) text = PortErrorMessage(why);
    } else {
        SerialPortService port;
        if (!port.open(path)) text = PortErrorMessage(port.lastOpenError());
    }
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    return 0;
}
