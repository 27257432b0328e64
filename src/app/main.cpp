// The vantrel program: the meter's desktop companion.
#include "application.h"
#include "ui/common/uifonts.h"
#include "ui/main/prompts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <thread>
#include <unistd.h>

namespace {

int g_termPipe[2] = {-1, -1};

void onTerm(int)
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(g_termPipe[1], &byte, 1);
}

// For the process benchmark only (VANTREL_TALLY_ON_TERM set): SIGTERM prints how many frames
// were logged and ends the program without the save question.
void installTallyOnTerm(Application &app)
{
    if (qEnvironmentVariableIsEmpty("VANTREL_TALLY_ON_TERM")) return;
    if (::pipe2(g_termPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto *notifier = new QSocketNotifier(g_termPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&app] {
        std::fprintf(stderr, "vantrel: %d frames logged\n", app.state().DataCount);
        std::fflush(stderr);
        ::_exit(0);
    });
    struct sigaction action
    {
    };
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    // Reading the font configuration is the largest single cost before the first paint; it runs
    // on the other core while the application connects to the display, and the first text
    // drawn finds it done.
    std::thread([] { FcInit(); }).detach();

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
    Application app(prompts, clock, options);
    app.start();
    installTallyOnTerm(app);
    return QApplication::exec();
}
