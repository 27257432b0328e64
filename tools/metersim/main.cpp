// metersim: a simulated two-input thermocouple meter on a pseudo-terminal, for trying the
// program without the instrument and for the tests.
#include "metersimulator.h"
#include "scenarios.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// This is a self-pipe: the handler writes the signal number into [1], and the event loop watches
// [0], so quitting happens outside signal context.
int g_signalPipe[2] = {-1, -1};

// It only calls write, which is async-signal-safe. The result is ignored because a full
// non-blocking pipe already holds a byte that will wake the loop.
void onSignal(int signo)
{
    const char byte = static_cast<char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// The pipe is made before any handler is installed, so a handler never writes to -1. SA_RESTART
// restarts system calls that a signal interrupts instead of failing them with EINTR.
bool installSignalHandlers()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signo : {SIGINT, SIGTERM, SIGHUP})
        if (::sigaction(signo, &action, nullptr) != 0) return false;
    // With SIGPIPE ignored, a write to a line whose other end has gone returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

// Builds the scenario table that is appended to --help. The negative width in arg left-aligns each
// name in nine columns, and a note on the output and the stored-readings request follows.
QString scenarioHelp()
{
    QString text = QStringLiteral("\n\nScenarios:\n");
    for (const ScenarioInfo &info : AllScenarios())
        text += QStringLiteral("  %1  %2\n").arg(info.name, -9).arg(info.description);
    text +=
        QStringLiteral(
            "\nThe slave path is printed on the first line of standard output (with --tee, the\n"
            "second line's on the next). Every byte the program sends is logged on standard\n"
            "error in hex with a UTC time stamp. The byte A1\n"
            "(stored-readings request) is answered with %1 frames with MEM set, one frame time\n"
            "apart, after which the normal stream resumes after a pause.")
            .arg(kStoredReadingCount);
    return text;
}

// Usage errors return 2, distinct from the 1 that main returns for failures at run time.
int usageError(const QString &text)
{
    std::fprintf(stderr, "metersim: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("metersim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulates the two-input thermocouple meter on a pseudo-terminal: sends "
                       "its 18-byte frames with a pause between them.") +
        scenarioHelp());
    parser.addHelpOption();
    const QCommandLineOption rateOption(
        QStringLiteral("rate"), QStringLiteral("Frames per second, 0.1 to 1000 (default 2)."),
        QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption countOption(
        QStringLiteral("count"), QStringLiteral("Send N frames, then exit (default endless)."),
        QStringLiteral("N"));
    const QCommandLineOption scenarioOption(
        QStringLiteral("scenario"),
        QStringLiteral("Scenario to play (default ramp; listed above)."), QStringLiteral("NAME"),
        QStringLiteral("ramp"));
    const QCommandLineOption linkOption(
        QStringLiteral("link"),
        QStringLiteral("Make a symbolic link PATH to the slave (an old symbolic link there is "
                       "replaced, any other file is not); removed on exit."),
        QStringLiteral("PATH"));
    const QCommandLineOption burstOption(
        QStringLiteral("burst"),
        QStringLiteral("Send frames back to back with no pause at all: the line is never "
                       "quiet (alignment stress)."));
    const QCommandLineOption quietOption(
        QStringLiteral("quiet"),
        QStringLiteral("No status lines on standard error; received bytes are still logged."));
    const QCommandLineOption startDelayOption(
        QStringLiteral("start-delay"),
        QStringLiteral("Keep the line silent for SECONDS before the first frame, as a meter "
                       "switched on after the program connected (default 0)."),
        QStringLiteral("SECONDS"), QStringLiteral("0"));
    const QCommandLineOption teeOption(
        QStringLiteral("tee"),
        QStringLiteral("Open a second pseudo-terminal that carries the same frames at the same "
                       "moments (for a second reader); its slave path is the second line of "
                       "standard output."));
    const QCommandLineOption pacedOption(
        QStringLiteral("paced"),
        QStringLiteral("Write each byte on its own at the line's pace (1.04 ms a byte at 9600 "
                       "8N1), as a real UART does, from a thread of its own at real-time "
                       "priority where allowed; --rate 53 or more sends the frames back to back. "
                       "Stored-readings requests are not answered."));
    const QCommandLineOption floodOption(
        QStringLiteral("flood"),
        QStringLiteral("With --paced: after the start delay, send random bytes as "
                       "fast as the line takes them for SECONDS, then pause and go on with the "
                       "scenario (a wrong device or a noisy line)."),
        QStringLiteral("SECONDS"));
    parser.addOptions({rateOption, countOption, scenarioOption, linkOption, burstOption,
                       quietOption, startDelayOption, teeOption, pacedOption, floodOption});
    parser.process(app);

    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1 (see --help)")
                              .arg(parser.positionalArguments().first()));

    // Every option is checked before anything is opened, so a usage error leaves no
    // pseudo-terminal or link behind.
    SimulatorOptions options;
    bool ok = false;
    options.rate = parser.value(rateOption).toDouble(&ok);
    // The range test is negated so that a NaN, which fails every comparison, is rejected too.
    if (!ok || !(options.rate >= 0.1 && options.rate <= 1000))
        return usageError(QStringLiteral("--rate must be a number from 0.1 to 1000"));
    // Without --count the default from SimulatorOptions stands. A count of 0 is accepted, and the
    // run then finishes without sending a frame.
    if (parser.isSet(countOption)) {
        options.count = parser.value(countOption).toLongLong(&ok);
        if (!ok || options.count < 0)
            return usageError(QStringLiteral("--count must be a whole number of 0 or more"));
    }
    const auto scenario = ScenarioFromName(parser.value(scenarioOption));
    if (!scenario)
        return usageError(
            QStringLiteral("unknown scenario %1 (see --help)").arg(parser.value(scenarioOption)));
    options.scenario = *scenario;
    options.linkPath = parser.value(linkOption);
    options.burst = parser.isSet(burstOption);
    options.quiet = parser.isSet(quietOption);
    options.startDelay = parser.value(startDelayOption).toDouble(&ok);
    if (!ok || !(options.startDelay >= 0 && options.startDelay <= 3600))
        return usageError(
            QStringLiteral("--start-delay must be a number of seconds from 0 to 3600"));
    options.tee = parser.isSet(teeOption);
    options.paced = parser.isSet(pacedOption);
    // The flood only exists in the paced writer, so --flood is refused without --paced. A value of
    // 0 is refused because the writer treats 0 as no flood.
    if (parser.isSet(floodOption)) {
        options.floodSeconds = parser.value(floodOption).toDouble(&ok);
        if (!ok || !(options.floodSeconds > 0 && options.floodSeconds <= 3600) || !options.paced)
            return usageError(
                QStringLiteral("--flood needs --paced and a number of seconds up to 3600"));
    }
    // start() takes the paced path first and returns, so burst would have no effect together with
    // paced.
    if (options.paced && options.burst)
        return usageError(QStringLiteral("--paced and --burst exclude each other"));

    // Handlers are installed before the simulator starts. A signal during startup leaves a byte in
    // the pipe, and exec then quits at once, so the destructor still removes the link and closes
    // the terminals.
    if (!installSignalHandlers()) {
        std::fprintf(stderr, "metersim: cannot install signal handlers\n");
        return 1;
    }
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });

    MeterSimulator simulator(options);
    // finished comes after the drain at the end of a counted run and ends exec the same way a
    // signal does.
    QObject::connect(&simulator, &MeterSimulator::finished, &app, [] { QCoreApplication::quit(); });
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "metersim: %s\n", qPrintable(error));
        return 1;
    }
    // Both paths are flushed at once: a script or test reading them waits for these lines while
    // the simulator keeps running.
    std::printf("%s\n", qPrintable(simulator.slavePath()));
    if (options.tee) std::printf("%s\n", qPrintable(simulator.teeSlavePath()));
    std::fflush(stdout);

    // Statistics are printed however the loop ended, before the simulator's destructor removes the
    // link and closes the lines.
    const int status = app.exec();
    simulator.printStatistics();
    return status;
}
