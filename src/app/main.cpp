// The vantrel program: the meter's desktop companion.
#include "application.h"
#include "ui/common/uifonts.h"
#include "ui/main/prompts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(kAppTitle);
    QApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Desktop companion of a two-input thermocouple meter on a serial link."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Open this serial port at start-up instead of looking for the meter's "
                       "USB bridge (a device path such as /dev/ttyUSB0, or COM1..COM16)."),
        QStringLiteral("NAME"));
    parser.addOption(portOption);
    parser.process(qapp);

    InstallFontSubstitutions();

    QtPrompts prompts;
    SystemClock clock;
    Application::Options options;
    options.port = parser.value(portOption);
    // Every reading is journalled here until it is saved, so a crash loses none.
    options.journalFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    Application app(prompts, clock, options);
    app.start();
    return QApplication::exec();
}
