// The vantrel program: the meter's desktop companion.
#include "application.h"
#include "ui/common/uifonts.h"
#include "ui/main/prompts.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {

QStringList ArgumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(kAppTitle);
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Desktop companion of a two-input thermocouple meter on a serial link."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Open this serial port at start-up instead of looking for the meter's "
                       "USB bridge (a device path such as /dev/ttyUSB0, or COM1..COM16)."),
        QStringLiteral("NAME"));
    parser.addOption(portOption);

    // Help and version need no display: answer them before the window system is touched,
    // which would abort where there is none. Anything this parser does not know may be one
    // of Qt's own options (-platform ...), which the application object takes out below.
    if (parser.parse(ArgumentsOf(argc, argv))) {
        if (parser.isSet(helpOption)) parser.showHelp(0);
        if (parser.isSet(versionOption)) parser.showVersion();
    }

    QApplication qapp(argc, argv);
    parser.process(qapp);

    InstallFontSubstitutions();

    QtPrompts prompts;
    SystemClock clock;
    Application::Options options;
    options.port = parser.value(portOption);
    Application app(prompts, clock, options);
    app.start();
    return QApplication::exec();
}
