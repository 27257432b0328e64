// Frames logged against frames sent by the simulator through a pseudo-terminal at rising rates,
// with the graph window open, in-process; the stream begins after the link is online. Also the
// time from a frame's arrival at the reader thread to its reading being logged and shown.
#include "benchsupport.h"

#include "core/readingrules.h"
#include "simprocess.h"
#include "ui/main/connectform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

constexpr int kSeconds = 5;          // measured stretch after the stream began
constexpr int kAlignLimitMs = 30000; // give up waiting for the link after this
// The simulator keeps the line silent this long, as a meter switched on after the program
// connected: the link aligns on the silence and every frame sent can be logged. (A stream that
// runs from the open on never pauses at the line's full rate.)
constexpr int kStartDelayS = 3;

// The program cannot log what the simulator sent before the link was aligned (it is thrown
// away by design), so the frames that count are those from the first logged one on.
// Ramp frames are told apart by their data text (T1 on a triangle, T2 a step behind by
// index % 7); a frame lost shows as a skipped index.
struct LogSpan
{
    qint64 firstIndex = -1; // scenario index of record 1
    qint64 lastIndex = -1;  // scenario index of the newest record
    bool valid() const { return firstIndex >= 0; }
    qint64 offered() const { return lastIndex - firstIndex + 1; }
};

LogSpan locateLog(const SharedState &state, qint64 framesSent)
{
    LogSpan span;
    if (state.DataCount == 0) return span;
    QStringList expected;
    expected.reserve(framesSent);
    for (qint64 i = 0; i < framesSent; ++i)
        expected.append(DataTextFor(DecodeFrame(RampFrame(static_cast<quint64>(i)))));

    // Greedy walk from index `from` over records first..last: the index of the last one, or
    // -1 when the records are not found in order.
    const auto walk = [&](qint64 from, int last) -> qint64 {
        qint64 at = from;
        for (int n = 2; n <= last; ++n) {
            qint64 next = at + 1;
            while (next < framesSent && expected[next] != state.record(n).DataText)
                ++next;
            if (next >= framesSent) return -1;
            at = next;
        }
        return at;
    };
    // Where frames were lost the neighbours do not follow one another, so the candidate that
    // explains the first records with the fewest skipped frames wins.
    const int probe = std::min(state.DataCount, 30);
    qint64 bestSpan = std::numeric_limits<qint64>::max();
    for (qint64 s = 0; s < framesSent; ++s) {
        if (expected[s] != state.record(1).DataText) continue;
        const qint64 end = walk(s, probe);
        if (end >= 0 && end - s < bestSpan) {
            bestSpan = end - s;
            span.firstIndex = s;
        }
    }
    if (!span.valid()) return span;
    const qint64 at = walk(span.firstIndex, state.DataCount);
    if (at < 0) return LogSpan{}; // not the simulator's sequence
    span.lastIndex = at;
    return span;
}

struct SimCounts
{
    qint64 sent = -1;
    qint64 dropped = -1;
};

SimCounts parseSimulatorStatistics(const QByteArray &log)
{
    static const QRegularExpression re(QStringLiteral("(\\d+) frames sent, (\\d+) dropped"));
    SimCounts counts;
    const QRegularExpressionMatch m = re.match(QString::fromLocal8Bit(log));
    if (m.hasMatch()) {
        counts.sent = m.captured(1).toLongLong();
        counts.dropped = m.captured(2).toLongLong();
    }
    return counts;
}

void runAtRate(int rate)
{
    // Enough frames for the slowest alignment plus the measured stretch; stopped earlier.
    const qint64 cap = static_cast<qint64>(rate) * (kSeconds + 10);
    SimProcess sim;
    QElapsedTimer sinceSim;
    sinceSim.start();
    if (!sim.start({QStringLiteral("--rate"), QString::number(rate), QStringLiteral("--count"),
                    QString::number(cap), QStringLiteral("--scenario"), QStringLiteral("ramp"),
                    QStringLiteral("--start-delay"), QString::number(kStartDelayS)})) {
        PrintLine(QStringLiteral("throughput %1 fps: simulator did not start: %2")
                      .arg(rate)
                      .arg(sim.errorString()));
        return;
    }

    QElapsedTimer sinceOpen;
    BenchApp bench;
    sinceOpen.start();
    if (!bench.start(sim.slavePath())) {
        PrintLine(QStringLiteral("throughput %1 fps: the program did not start").arg(rate));
        return;
    }
    Application &app = *bench.app;
    if (!app.link().isOpen()) {
        PrintLine(QStringLiteral("throughput %1 fps: the program did not open %2")
                      .arg(rate)
                      .arg(sim.slavePath()));
        return;
    }
    if (!bench.openGraph()) {
        PrintLine(
            QStringLiteral("throughput %1 fps: the graph window was never exposed").arg(rate));
        return;
    }

    const bool online =
        WaitUntil([&] { return app.link().state() == MeterLink::State::Online; }, kAlignLimitMs);
    const qint64 onlineMs = sinceOpen.elapsed();
    if (!online) {
        sim.stop();
        PrintLine(QStringLiteral("throughput %1 fps: the link never aligned in %2 s (the "
                                 "line never paused); %3 logged")
                      .arg(rate)
                      .arg(kAlignLimitMs / 1000)
                      .arg(app.run().state().DataCount));
        return;
    }

    // Arrival to logged: connected after the application's own slot, so this runs once the
    // reading is in the log and the views.
    std::vector<qint64> latencyNs;
    latencyNs.reserve(std::size_t(cap));
    QObject::connect(&app.link(), &MeterLink::frameReceived, &app, [&](const ArrivedFrame &frame) {
        latencyNs.push_back(SteadyNow() - frame.steady);
    });

    const bool alignedBeforeStream = sinceSim.elapsed() < kStartDelayS * 1000;
    // The measured stretch, then the simulator stops and what it sent drains into the log.
    WaitUntil([] { return false; },
              kStartDelayS * 1000 - static_cast<int>(sinceSim.elapsed()) + kSeconds * 1000);
    sim.stop();
    int lastCount = -1;
    QElapsedTimer still;
    still.start();
    WaitUntil(
        [&] {
            if (app.run().state().DataCount != lastCount) {
                lastCount = app.run().state().DataCount;
                still.restart();
            }
            return still.elapsed() >= 1000;
        },
        30000);

    const SimCounts simCounts = parseSimulatorStatistics(sim.stderrLog());
    const int logged = app.run().state().DataCount;
    const qint64 sent = simCounts.sent >= 0 ? simCounts.sent : cap;
    const LogSpan span = locateLog(app.run().state(),
                                   simCounts.sent >= 0 ? simCounts.sent + simCounts.dropped : cap);
    QString line;
    if (logged == 0) {
        line = QStringLiteral("throughput %1 fps: 0 logged in %2 s after the stream began")
                   .arg(rate)
                   .arg(kSeconds);
    } else if (!span.valid()) {
        line = QStringLiteral("throughput %1 fps: %2 logged, but the log does not match the "
                              "simulator's frames")
                   .arg(rate)
                   .arg(logged);
    } else {
        line =
            QStringLiteral("throughput %1 fps: %2/%3 logged/sent (%4); online %5 ms after "
                           "start%6; first logged frame is frame %7 of the stream; "
                           "simulator dropped %8")
                .arg(rate)
                .arg(logged)
                .arg(sent)
                .arg(static_cast<double>(logged) / static_cast<double>(sent), 0, 'f', 3)
                .arg(onlineMs)
                .arg(alignedBeforeStream ? QString() : QStringLiteral(" (after the stream began)"))
                .arg(span.firstIndex)
                .arg(simCounts.dropped);
    }
    PrintLine(line);
    if (!latencyNs.empty()) {
        std::sort(latencyNs.begin(), latencyNs.end());
        PrintLine(QStringLiteral("throughput %1 fps: arrival to logged, median %2 ms, worst %3 ms "
                                 "over %4 readings")
                      .arg(rate)
                      .arg(double(latencyNs[latencyNs.size() / 2]) / 1e6, 0, 'f', 2)
                      .arg(double(latencyNs.back()) / 1e6, 0, 'f', 2)
                      .arg(latencyNs.size()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    if (qEnvironmentVariableIsEmpty("METERSIM")) qputenv("METERSIM", VANTREL_METERSIM);
    QApplication qapp(argc, argv);
    QLocale::setDefault(QLocale::c());

    QList<int> rates{53, 200, 500};
    if (argc > 1) {
        rates.clear();
        for (int i = 1; i < argc; ++i)
            rates.append(QString::fromLocal8Bit(argv[i]).toInt());
    }
    for (const int rate : rates)
        runAtRate(rate);
    return 0;
}
