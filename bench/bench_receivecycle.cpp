// Cost of one logged frame (log, journal, table row, panel, both charts repainted) with the graph
// window open, at a short, a long and an almost full log: it must not grow with the log.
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

namespace {

// Counts the paint events the watched widgets really receive, and the time their painting
// takes, to show that the timed frames repainted and where the time goes.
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
        if (event->type() != QEvent::Paint) return QApplication::notify(receiver, event);
        PaintMeter *meter = nullptr;
        for (PaintMeter *m : std::as_const(meters))
            if (m->widget() == receiver) meter = m;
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

// Frames before the timed ones go in without waiting for paints; one pass of events at the
// end lets the windows catch up.
void fillTo(Application &app, int count)
{
    for (int n = app.state().DataCount; n < count; ++n)
        app.acceptFrame(RampFrame(static_cast<quint64>(n)));
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    MeteringApplication qapp(argc, argv);
    QLocale::setDefault(QLocale::c());

    BenchApp bench;
    if (!bench.start() || !bench.openGraph()) {
        std::fprintf(stderr, "bench_receivecycle: the windows were never exposed\n");
        return 1;
    }
    Application &app = *bench.app;

    // The strip chart and the graph plot draw in their picture boxes; the table in its viewport.
    PaintMeter strip(app.showForm()->findChild<QWidget *>(QStringLiteral("Picture1")));
    PaintMeter graph(app.graphForm()->findChild<QWidget *>(QStringLiteral("Picture1")));
    PaintMeter table(app.dataForm()->MSFlexGrid1()->viewport());
    if (!strip.valid() || !graph.valid()) {
        std::fprintf(stderr, "bench_receivecycle: chart widgets not found\n");
        return 1;
    }
    qapp.meters = {&strip, &graph, &table};

    // The machine is shared, so the sizes are measured in turns, several rounds over, and each
    // figure pools its rounds: a busy spell then weighs on every size alike.
    const Point points[] = {{10, 10, 200}, {10000, 9801, 200}, {49999, 49800, 200}};
    constexpr int kPoints = 3;
    constexpr int kRounds = 3;
    struct Result
    {
        std::vector<double> samples;
        int paints[kPoints] = {};
        qint64 paintNs[kPoints] = {};
        qint64 fillMs = 0;
    };
    Result results[kPoints];
    PaintMeter *const meters[kPoints] = {&strip, &graph, &table};

    // A new log, as after the log-full reset.
    const auto newLog = [&] {
        ResetToStartupDefaults(app.state());
        app.dataForm()->ResetTable();
        app.startJournalAfresh();
        QCoreApplication::processEvents();
    };
    // First paints fill font and pixmap caches; they belong to no log size.
    for (int i = 0; i < 200; ++i) {
        app.acceptFrame(RampFrame(static_cast<quint64>(i)));
        QCoreApplication::processEvents();
    }
    for (int round = 0; round < kRounds; ++round) {
        newLog();
        for (int k = 0; k < kPoints; ++k) {
            const Point &p = points[k];
            Result &r = results[k];
            QElapsedTimer clock;
            clock.start();
            fillTo(app, p.firstFrame - 1);
            r.fillMs += clock.elapsed();

            int paints[kPoints];
            qint64 paintNs[kPoints];
            for (int m = 0; m < kPoints; ++m) {
                paints[m] = meters[m]->count;
                paintNs[m] = meters[m]->ns;
            }
            for (int i = 0; i < p.frames; ++i) {
                const MeterFrame frame = RampFrame(static_cast<quint64>(app.state().DataCount));
                clock.start();
                app.acceptFrame(frame);
                QCoreApplication::processEvents();
                r.samples.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
            }
            for (int m = 0; m < kPoints; ++m) {
                r.paints[m] += meters[m]->count - paints[m];
                r.paintNs[m] += meters[m]->ns - paintNs[m];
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
    PrintLine(QStringLiteral("receive cycle ratio %1/%2: %3 (medians)")
                  .arg(points[kPoints - 1].label)
                  .arg(points[0].label)
                  .arg(medians[0] > 0 ? medians[kPoints - 1] / medians[0] : 0.0, 0, 'f', 2));
    return 0;
}
