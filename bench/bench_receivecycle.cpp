// Cost of one logged frame (log, journal, table row, panel, both charts repainted) with the graph
// window open, at a short, a long and an almost full log: it must not grow with the log.
#include "app/tablecommands.h"
#include "benchsupport.h"

#include "ui/graph/graphform.h"
#include "ui/main/mainform.h"
#include "ui/panel/showform.h"
#include "ui/table/dataform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>

#include <cstdio>
#include <cstring>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

// Counts the paint events a part of the windows really receives (a widget and its children, less
// the parts metered on their own), and the time their painting takes, to show that the timed
// frames repainted and where the time goes.
class PaintMeter
{
public:
    explicit PaintMeter(QWidget *widget) : m_widget(widget) {}
    QWidget *widget() const { return m_widget; }
    bool valid() const { return m_widget != nullptr; }
    int count = 0;
    qint64 ns = 0;

private:
    QWidget *m_widget;
};

class MeteringApplication : public QApplication
{
public:
    using QApplication::QApplication;
    QList<PaintMeter *> meters;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !receiver->isWidgetType())
            return QApplication::notify(receiver, event);
        // The innermost metered part that holds the receiver.
        PaintMeter *meter = nullptr;
        for (auto *w = static_cast<QWidget *>(receiver); w && !meter; w = w->parentWidget())
            for (PaintMeter *m : std::as_const(meters))
                if (m->widget() == w) meter = m;
        if (!meter) return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        meter->ns += timer.nsecsElapsed();
        ++meter->count;
        return result;
    }
};

struct Point
{
    int label;      // log size the figure is named after
    int firstFrame; // number of the first timed frame; the log holds firstFrame - 1 before
    int frames;
};

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    MeteringApplication qapp(argc, argv);
    QLocale::setDefault(QLocale::c());

    BenchApp bench;
    if (!bench.startOnLine() || !bench.openGraph()) {
        std::fprintf(stderr, "bench_receivecycle: the windows were never exposed\n");
        return 1;
    }
    Application &app = *bench.app;

    // The strip chart and the graph plot draw in their picture boxes; the table in its viewport;
    // the panel is the live panel less its strip chart; "windows" is everything else painted
    // (the rest of the graph window, the table window around its grid, the connection bar).
    PaintMeter strip(app.showForm()->findChild<QWidget *>(QStringLiteral("Picture1")));
    PaintMeter graph(app.graphForm()->findChild<QWidget *>(QStringLiteral("Picture1")));
    PaintMeter table(app.dataForm()->table()->viewport());
    PaintMeter panel(app.showForm());
    PaintMeter windows(app.mainForm());
    PaintMeter graphWindow(app.graphForm());
    if (!strip.valid() || !graph.valid()) {
        std::fprintf(stderr, "bench_receivecycle: chart widgets not found\n");
        return 1;
    }
    qapp.meters = {&strip, &graph, &table, &panel, &windows, &graphWindow};

    // --profile N: N frames at a log of 1000 with instrumentation on only for them, for
    // valgrind --tool=callgrind --instr-atstart=no (instruction counts per function; with
    // --collect-atstart=no nothing would be counted, the macros switch instrumentation only).
    if (argc == 3 && std::strcmp(argv[1], "--profile") == 0) {
        const int frames = std::atoi(argv[2]);
        bench.fillTo(1000);
        for (int i = 0; i < 20; ++i) // caches warm
            bench.send(RampFrame(static_cast<quint64>(app.run().state().DataCount)));
        CALLGRIND_START_INSTRUMENTATION;
        for (int i = 0; i < frames; ++i)
            bench.send(RampFrame(static_cast<quint64>(app.run().state().DataCount)));
        CALLGRIND_STOP_INSTRUMENTATION;
        PrintLine(QStringLiteral("profiled %1 frames").arg(frames));
        return 0;
    }

    // The machine is shared, so the sizes are measured in turns, several rounds over, and each
    // figure pools its rounds: a busy spell then weighs on every size alike.
    const Point points[] = {{10, 10, 200}, {10000, 9801, 200}, {49999, 49800, 200}};
    constexpr int kPoints = 3;
    constexpr int kRounds = 3;
    constexpr int kMeters = 5;
    struct Result
    {
        std::vector<double> samples;
        qint64 acceptNs = 0; // all but the paints: the line, decode, log, table row, texts
        int paints[kMeters] = {};
        qint64 paintNs[kMeters] = {};
        qint64 fillMs = 0;
    };
    Result results[kPoints];
    // The graph window's frame and the main window's rest count together as "windows".
    PaintMeter *const meters[kMeters] = {&strip, &graph, &table, &panel, &windows};
    const auto meterCount = [&](int m) {
        return meters[m]->count + (m == 4 ? graphWindow.count : 0);
    };
    const auto meterNs = [&](int m) { return meters[m]->ns + (m == 4 ? graphWindow.ns : 0); };

    // A new log, as after the log-full reset.
    const auto newLog = [&] {
        app.tableCommands()->clearLog();
        QCoreApplication::processEvents();
    };
    // First paints fill font and pixmap caches; they belong to no log size.
    for (int i = 0; i < 200; ++i)
        bench.send(RampFrame(static_cast<quint64>(i)));
    for (int round = 0; round < kRounds; ++round) {
        newLog();
        for (int k = 0; k < kPoints; ++k) {
            const Point &p = points[k];
            Result &r = results[k];
            QElapsedTimer clock;
            clock.start();
            bench.fillTo(p.firstFrame - 1);
            r.fillMs += clock.elapsed();

            int paints[kMeters];
            qint64 paintNs[kMeters];
            for (int m = 0; m < kMeters; ++m) {
                paints[m] = meterCount(m);
                paintNs[m] = meterNs(m);
            }
            for (int i = 0; i < p.frames; ++i) {
                const MeterFrame frame =
                    RampFrame(static_cast<quint64>(app.run().state().DataCount));
                // The frame's paints run in the turn that takes it: they count as paint.
                qint64 paintedBefore = 0;
                for (int m = 0; m < kMeters; ++m)
                    paintedBefore += meterNs(m);
                clock.start();
                bench.send(frame);
                qint64 paintedInside = -paintedBefore;
                for (int m = 0; m < kMeters; ++m)
                    paintedInside += meterNs(m);
                r.acceptNs += clock.nsecsElapsed() - paintedInside;
                r.samples.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
            }
            for (int m = 0; m < kMeters; ++m) {
                r.paints[m] += meterCount(m) - paints[m];
                r.paintNs[m] += meterNs(m) - paintNs[m];
            }
        }
    }

    double medians[kPoints] = {};
    for (int k = 0; k < kPoints; ++k) {
        const Point &p = points[k];
        const Result &r = results[k];
        const SampleStats s = Summarise(r.samples);
        medians[k] = s.median;
        const double frames = static_cast<double>(r.samples.size());
        // "1.00 in 850 us": paints per timed frame, and the mean time of one paint.
        const auto painted = [&](int m) {
            return QStringLiteral("%1 in %2 us")
                .arg(r.paints[m] / frames, 0, 'f', 2)
                .arg(r.paints[m] > 0 ? r.paintNs[m] / 1000.0 / r.paints[m] : 0.0, 0, 'f', 0);
        };
        PrintLine(QStringLiteral("receive cycle, graph open, log %1: %2 us/frame (median of "
                                 "frames %3..%4 over %5 rounds; mean %6, max %7; painted per "
                                 "frame: strip %8, graph %9, table %10; log filled in %11 ms)")
                      .arg(p.label)
                      .arg(s.median, 0, 'f', 0)
                      .arg(p.firstFrame)
                      .arg(p.firstFrame + p.frames - 1)
                      .arg(kRounds)
                      .arg(s.mean, 0, 'f', 0)
                      .arg(s.max, 0, 'f', 0)
                      .arg(painted(0), painted(1), painted(2))
                      .arg(r.fillMs / kRounds));
    }
    // Where a frame's time goes at each size: the mean cost of each stage per frame. (While the
    // log is short the table's scroll bar shrinks with every row and is painted each time.)
    for (int k = 0; k < kPoints; ++k) {
        const Result &r = results[k];
        qint64 totalNs = 0;
        for (double us : r.samples)
            totalNs += static_cast<qint64>(us * 1000.0);
        const double frames = static_cast<double>(r.samples.size());
        const auto perFrame = [&](qint64 ns) {
            return QString::number(static_cast<double>(ns) / 1000.0 / frames, 'f', 0);
        };
        PrintLine(QStringLiteral("receive cycle stages, graph open, log %1: %2 us/frame in all = "
                                 "the line, decode, log, texts and event handling %3 + panel "
                                 "paint %4 + table paint %5 + strip chart paint %6 + graph paint "
                                 "%7 + other windows' paint %8 (means)")
                      .arg(points[k].label)
                      .arg(perFrame(totalNs), perFrame(r.acceptNs), perFrame(r.paintNs[3]),
                           perFrame(r.paintNs[2]), perFrame(r.paintNs[0]), perFrame(r.paintNs[1]),
                           perFrame(r.paintNs[4])));
    }
    PrintLine(QStringLiteral("receive cycle ratio %1/%2: %3 (medians)")
                  .arg(points[kPoints - 1].label)
                  .arg(points[0].label)
                  .arg(medians[0] > 0 ? medians[kPoints - 1] / medians[0] : 0.0, 0, 'f', 2));
    return 0;
}
