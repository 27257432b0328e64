// vantrel-headless: what `vantrel --headless` runs, with no display and no GUI library.
#include "core/headlessoptions.h"
#include "core/journal.h"
#include "headlessrun.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Self-pipe between the signal handler and the event loop; both ends stay -1 until pipe2 succeeds
// below.
int g_stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    // The handler only writes one byte, because write is async-signal-safe and stopping the run
    // from here would not be; the write end is nonblocking, so a full pipe drops the byte rather
    // than stall the handler, and a stop is pending already then.
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("vantrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    QCoreApplication app(argc, argv);
    // A parse error prints the parser's message and exits with 1 before the run or any handler
    // exists.
    const HeadlessOptions parsed = ParseHeadlessOptions(app.arguments());
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(parsed.error));
        return 1;
    }
    HeadlessRun::Options options;
    options.port = parsed.port;
    options.recordPath = parsed.recordPath;
    options.intervalSeconds = parsed.intervalSeconds;
    options.csvStyle = parsed.csvStyle;
    options.alarms = parsed.alarms;
    options.onAlarm = parsed.onAlarm;
    options.journalFolder = Journal::DefaultFolder();
    HeadlessRun run(options);

    // SIGINT, SIGTERM and SIGHUP (the terminal closed) end the run cleanly on the event loop,
    // not inside the handler.
    if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    QSocketNotifier stopNotifier(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &run, [&run] {
        char byte;
        // Drains every byte, so several signals that arrived together lead to one stop and the
        // notifier does not fire again for old bytes.
        while (::read(g_stopPipe[0], &byte, 1) > 0) {
        }
        run.stop();
    });
    // Value-initialized, so sa_flags is 0.
    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);

    // A run that fails to start exits with 1 without entering the event loop.
    if (!run.start()) return 1;
    return QCoreApplication::exec();
}
