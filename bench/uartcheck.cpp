// uartcheck: the real program fed as a real UART feeds it, on a machine made busy and with the
// program stopped now and then, every reading counted against what was sent.
//
// The simulator writes the count scenario byte by byte at 9600 8N1, frames back to back (53 a
// second): frame n shows n, so every reading logged tells which frame it was made of. The
// program runs headless (recording to a file) or with its window (offscreen, or on $DISPLAY
// with --xcb); meanwhile a busy loop runs on each core and the program is stopped (SIGSTOP) for
// 30 to 500 ms at random moments. At the end the recording (headless) or the journal the window
// program leaves behind is read back: a reading that is no frame sent, or not the next one, is
// false; a frame sent that is not there is lost.
//
//   uartcheck BUILD_DIR [--window] [--xcb] [--whole] [--frames N] [--busy K] [--stops K]
//             [--seed S]
// (--whole: the simulator writes each frame whole, as a USB bridge hands on what it buffered.)
#include "core/journalfiles.h"
#include "core/spreadsheetcsv.h"
#include "scenarios.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options
{
    QString build;
    bool window = false;
    bool xcb = false;
    bool whole = false; // the simulator writes whole frames instead of byte by byte
    int frames = 10000;
    int busy = 2;
    int stops = 20;
    quint32 seed = 1;
};

[[noreturn]] void Fail(const QString &why)
{
    std::fprintf(stderr, "uartcheck: %s\n", qPrintable(why));
    std::exit(2);
}

// A busy loop on a core of its own, at normal priority, as a compile or another program is.
pid_t BusyLoop()
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        volatile unsigned long n = 0;
        for (;;)
            n = n + 1;
    }
    return pid;
}

// The counts of one run: how the readings that came back compare with the frames sent.
struct Tally
{
    qint64 readings = 0;
    qint64 right = 0;
    qint64 falseOnes = 0;
    qint64 lost = 0;
};

Tally Count(const QList<std::pair<double, double>> &values, int sent)
{
    Tally t;
    t.readings = values.size();
    qint64 next = 0;
    for (const auto &[main, second] : values) {
        const std::optional<quint64> index = CountIndex(main, second);
        if (!index || qint64(*index) < next || qint64(*index) >= sent) {
            ++t.falseOnes;
            continue;
        }
        t.lost += qint64(*index) - next;
        next = qint64(*index) + 1;
        ++t.right;
    }
    t.lost += sent - next;
    return t;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto value = [&]() -> QString {
            if (i + 1 >= args.size()) Fail(a + QStringLiteral(" needs a value"));
            return args[++i];
        };
        if (a == QLatin1String("--window"))
            o.window = true;
        else if (a == QLatin1String("--xcb"))
            o.xcb = o.window = true;
        else if (a == QLatin1String("--whole"))
            o.whole = true;
        else if (a == QLatin1String("--frames"))
            o.frames = value().toInt();
        else if (a == QLatin1String("--busy"))
            o.busy = value().toInt();
        else if (a == QLatin1String("--stops"))
            o.stops = value().toInt();
        else if (a == QLatin1String("--seed"))
            o.seed = value().toUInt();
        else if (o.build.isEmpty())
            o.build = a;
        else
            Fail(QStringLiteral("unknown argument ") + a);
    }
    if (o.build.isEmpty()) Fail(QStringLiteral("usage: uartcheck BUILD_DIR [options]"));
    const QString metersim = QDir(o.build).filePath(QStringLiteral("tools/metersim/metersim"));
    const QString vantrel = QDir(o.build).filePath(QStringLiteral("src/app/vantrel"));

    QTemporaryDir home;
    const QString recording = home.filePath(QStringLiteral("count.csv"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("VANTREL_TALLY_ON_TERM"), QStringLiteral("1"));
    if (!o.xcb) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess sim;
    QStringList simArgs{
        "--scenario",    "count", "--rate", "53", "--count", QString::number(o.frames),
        "--start-delay", "3",     "--quiet"};
    if (!o.whole) simArgs.prepend(QStringLiteral("--paced"));
    sim.start(metersim, simArgs);
    if (!sim.waitForStarted() || !sim.waitForReadyRead(10000)) Fail(QStringLiteral("no simulator"));
    const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();

    QProcess program;
    program.setProcessEnvironment(env);
    const QString programLog = home.filePath(QStringLiteral("stderr.txt"));
    program.setStandardErrorFile(programLog);
    if (o.window)
        program.start(vantrel, {"--port", port});
    else
        program.start(vantrel, {"--headless", "--port", port, "--record", recording});
    if (!program.waitForStarted()) Fail(QStringLiteral("the program did not start"));
    const pid_t pid = pid_t(program.processId());

    std::vector<pid_t> loops;
    for (int i = 0; i < o.busy; ++i)
        loops.push_back(BusyLoop());

    // Stops at random moments over the stream's length (frames at 53 a second).
    QRandomGenerator random(o.seed);
    const qint64 streamMs = 3000 + qint64(o.frames) * 1000 / 53;
    std::vector<qint64> at;
    for (int i = 0; i < o.stops; ++i)
        at.push_back(3000 + random.bounded(streamMs - 3000));
    std::sort(at.begin(), at.end());
    QElapsedTimer clock;
    clock.start();
    for (const qint64 when : at) {
        if (when > clock.elapsed()) QThread::msleep(quint64(when - clock.elapsed()));
        ::kill(pid, SIGSTOP);
        QThread::msleep(30 + random.bounded(471));
        ::kill(pid, SIGCONT);
    }
    if (!sim.waitForFinished(int(streamMs) + 60000)) Fail(QStringLiteral("the stream did not end"));
    for (const pid_t loop : loops) {
        ::kill(loop, SIGKILL);
        ::waitpid(loop, nullptr, 0);
    }
    QThread::msleep(3000); // the last frames on their way
    ::kill(pid, SIGTERM);
    if (!program.waitForFinished(60000)) Fail(QStringLiteral("the program did not end"));

    QList<std::pair<double, double>> values;
    if (o.window) {
        const QString journal = home.filePath(QStringLiteral("data/vantrel/journal.txt"));
        QFile file(journal);
        if (!file.open(QIODevice::ReadOnly)) Fail(QStringLiteral("no journal at ") + journal);
        for (const DataRecord &r : JournalFiles::RecordsFrom(file.readAll())) {
            const qsizetype slash = r.DataText.indexOf(QLatin1Char('/'));
            bool ok = false;
            const double second = QLocale::c().toDouble(r.DataText.mid(slash + 1), &ok);
            values.append({r.Value, ok ? second : -1});
        }
    } else {
        QFile file(recording);
        if (!file.open(QIODevice::ReadOnly)) Fail(QStringLiteral("no recording"));
        const SpreadsheetCsv::ReadResult read =
            SpreadsheetCsv::read(file.readAll(), QLocale::c(), 1'000'000'000);
        if (!read.ok()) Fail(QStringLiteral("the recording: ") + read.error);
        for (const DataRecord &r : read.records)
            values.append({r.Value, r.SecondValue});
    }
    const Tally t = Count(values, o.frames);
    std::printf("%s, %d busy loops, %d stops: %d sent, %lld logged, %lld right, %lld false, "
                "%lld lost\n",
                o.window ? (o.xcb ? "window (xcb)" : "window (offscreen)") : "headless", o.busy,
                o.stops, o.frames, t.readings, t.right, t.falseOnes, t.lost);
    if (t.falseOnes == 0 && t.lost == 0) return 0;
    QFile log(programLog);
    if (log.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "the program said:\n%s", log.readAll().right(4000).constData());
    return 1;
}
