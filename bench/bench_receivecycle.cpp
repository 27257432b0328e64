// Cost of one logged frame (log, table row, panel, both charts repainted) with the graph window
// open, at a short, a long and an almost full log: it must not grow with the log.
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

// Counts the paint events a widget really receives, to show the timed frames repainted.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) : m_widget(widget)
    {
        if (m_widget) m_widget->installEventFilter(this);
    }
    int count() const { return m_count; }
    bool valid() const { return m_widget != nullptr; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) ++m_count;
        return false;
    }

private:
    QWidget *m_widget;
    int m_count = 0;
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
    QApplication qapp(argc, argv);
    QLocale::setDefault(QLocale::c());

    BenchApp bench;
    if (!bench.start() || !bench.openGraph()) {
        std::fprintf(stderr, "bench_receivecycle: the windows were never exposed\n");
        return 1;
    }
    Application &app = *bench.app;

    // The strip chart and the graph plot draw in their picture boxes; the table in its viewport.
    PaintCounter strip(app.showForm()->findChild<QWidget *>(QStringLiteral("Picture1")));
    QWidget *graphArea = app.graphForm()->findChild<QWidget *>(QStringLiteral("Picture1_area"));
    PaintCounter graph(
        graphArea ? graphArea : app.graphForm()->findChild<QWidget *>(QStringLiteral("Picture1")));
    PaintCounter table(app.dataForm()->MSFlexGrid1()->viewport());
    if (!strip.valid() || !graph.valid()) {
        std::fprintf(stderr, "bench_receivecycle: chart widgets not found\n");
        return 1;
    }

    const Point points[] = {{10, 10, 200}, {10000, 9801, 200}, {49999, 49800, 200}};
    double smallest = 0;
    double largest = 0;
    QElapsedTimer fillClock;
    for (const Point &p : points) {
        fillClock.start();
        fillTo(app, p.firstFrame - 1);
        const qint64 fillMs = fillClock.elapsed();

        const int strip0 = strip.count(), graph0 = graph.count(), table0 = table.count();
        std::vector<double> samples;
        samples.reserve(static_cast<std::size_t>(p.frames));
        QElapsedTimer timer;
        for (int i = 0; i < p.frames; ++i) {
            const MeterFrame frame = RampFrame(static_cast<quint64>(app.state().DataCount));
            timer.start();
            app.acceptFrame(frame);
            QCoreApplication::processEvents();
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        }
        const SampleStats s = Summarise(samples);
        const double per = static_cast<double>(p.frames);
        PrintLine(QStringLiteral("receive cycle, graph open, log %1: %2 us/frame (median of frames "
                                 "%3..%4; mean %5, min %6, max %7; repaints per frame: strip "
                                 "%8, graph %9, table %10; filled in %11 ms)")
                      .arg(p.label)
                      .arg(s.median, 0, 'f', 0)
                      .arg(p.firstFrame)
                      .arg(p.firstFrame + p.frames - 1)
                      .arg(s.mean, 0, 'f', 0)
                      .arg(s.min, 0, 'f', 0)
                      .arg(s.max, 0, 'f', 0)
                      .arg((strip.count() - strip0) / per, 0, 'f', 2)
                      .arg((graph.count() - graph0) / per, 0, 'f', 2)
                      .arg((table.count() - table0) / per, 0, 'f', 2)
                      .arg(fillMs));
        if (p.label == points[0].label) smallest = s.median;
        largest = s.median;
    }
    PrintLine(QStringLiteral("receive cycle ratio %1/%2: %3 (medians)")
                  .arg(points[2].label)
                  .arg(points[0].label)
                  .arg(smallest > 0 ? largest / smallest : 0.0, 0, 'f', 2));
    return 0;
}
