// The run view's drawing against the number of readings: one paint of the whole view (heading,
// plot, both traces reduced to each column's minimum and maximum, statistics) for 2,000, 50,000
// and 1,000,000 readings, as a ratio to 2,000 (or the counts given as arguments, as a ratio to the
// first); beside it the reduction alone, and the same reduction looking at every reading instead
// of the pyramid of extremes. Then the live cost: a reading taken in, one refresh of a full log
// (or of RUNVIEW_LIVE_LOG readings), and what that comes to a reading at 53 a second with one
// refresh every RunViewWindow::kRefreshMs.
#include "benchsupport.h"

#include "core/runfigure.h"
#include "core/runviewmodel.h"
#include "core/sharedstate.h"
#include "ui/runview/runpainter.h"
#include "ui/runview/runplotview.h"
#include "ui/runview/runtextcache.h"
#include "ui/runview/runviewwindow.h"

#include <cmath>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWindow>

namespace {

const QSize kViewSize(960, 600);
constexpr qint64 kStart = 1'800'000'000'000;

// A run at the meter's pace (19 ms apart) of the same shape at every length: an oven heating
// up with a swing, both traces, the display's flicker of a few tenths, an OL now and then.
RunSeries Run(qint64 count)
{
    RunSeries s;
    s.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        RunReading r;
        r.timed = true;
        r.x = kStart + i * 19;
        const double t = double(i) / double(count);
        const double flicker = double((i * 2654435761u) % 7) - 3; // -3..3 tenths
        r.value = {std::round((20 + 380 * t + 30 * std::sin(18.85 * t)) * 10 + flicker) / 10,
                   std::round((18 + 360 * t + 25 * std::sin(18.85 * t)) * 10 - flicker) / 10};
        r.shown = {i % 997 != 0, true};
        r.overload = {i % 997 == 0, false};
        r.function = InputFunction::T1_T2;
        r.type = 1;
        r.unit = 1;
        s.append(r);
    }
    return s;
}

template <typename Work> double MedianMicroseconds(int rounds, Work work)
{
    std::vector<double> samples;
    samples.reserve(std::size_t(rounds));
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    return Summarise(samples).median;
}

// The reduction as it would be without the block summaries: every reading looked at.
int ScanEveryReading(const RunSeries &s, const RunRange &range, int columns)
{
    std::vector<double> lows(std::size_t(columns), 1e300), highs(std::size_t(columns), -1e300);
    for (qint64 i = s.lowerBound(range.x0); i < s.size() && double(s.x(i)) <= range.x1; ++i) {
        if (!s.shown(RunTrace::Main, i)) continue;
        const int c =
            std::min(columns - 1, int((double(s.x(i)) - range.x0) / range.width() * columns));
        lows[std::size_t(c)] = std::min(lows[std::size_t(c)], s.value(RunTrace::Main, i));
        highs[std::size_t(c)] = std::max(highs[std::size_t(c)], s.value(RunTrace::Main, i));
    }
    return int(lows.size() + highs.size());
}

// What the refresh timer does; a function of its own, for callgrind to count
// (--toggle-collect='Refresh*').
__attribute__((noinline)) void Refresh(RunViewWindow &window)
{
    window.model().settle();
    window.plot()->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    PrepareBenchEnvironment();
    QApplication app(argc, argv);
    QImage target(kViewSize, QImage::Format_RGB32);
    double paintOf2000 = 0, reduceOf2000 = 0;
    // The counts may be given as arguments; the first is the one the others are compared with.
    QList<qint64> counts{2000, 50000, 1000000};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.append(QByteArray(argv[i]).toLongLong());
    }
    for (const qint64 count : counts) {
        RunViewModel model;
        model.showOpened(Run(count), QStringLiteral("bench"));
        const int rounds = count > 100000 ? 30 : 100;
        // Drawn as the window draws it: the plot on an image of its own, texts kept laid out.
        QImage plotBuffer;
        RunTextCache texts;
        RunPaintExtras extras;
        extras.readout = true;
        extras.plotBuffer = &plotBuffer;
        extras.texts = &texts;
        const double paint = MedianMicroseconds(rounds, [&] {
            QPainter painter(&target);
            painter.fillRect(target.rect(), Qt::lightGray);
            PaintRunView(painter, model, target.rect(), extras);
        });
        const QRect plot = RunViewGeometryFor(target.rect(), QFontMetrics(QFont()), false).plot;
        const double reduce = MedianMicroseconds(
            rounds, [&] { TraceLines(model.series(), RunTrace::Main, model.range(), plot, 1); });
        volatile int sink = 0;
        const double scan = MedianMicroseconds(rounds, [&] {
            sink = sink + ScanEveryReading(model.series(), model.range(), plot.width());
        });
        if (count == counts.first()) {
            paintOf2000 = paint;
            reduceOf2000 = reduce;
        }
        PrintLine(
            QStringLiteral("run view, %1 readings: %2 ms a paint of the whole run (%3x the "
                           "paint of the first); one trace's reduction %4 us (%5x), looking at "
                           "every reading instead %6 us; columns %7 MB")
                .arg(count)
                .arg(paint / 1000, 0, 'f', 2)
                .arg(paint / paintOf2000, 0, 'f', 2)
                .arg(reduce, 0, 'f', 0)
                .arg(reduce / reduceOf2000, 0, 'f', 2)
                .arg(scan, 0, 'f', 0)
                .arg(double(model.series().memoryBytes()) / 1e6, 0, 'f', 1));
    }

    // Live: a log in the window (full, or RUNVIEW_LIVE_LOG readings), the last thousand
    // readings taken in one by one, then refreshes of the whole run.
    SharedState state;
    FillRampLog(state);
    const std::int32_t logged =
        std::clamp(qEnvironmentVariableIntValue("RUNVIEW_LIVE_LOG"), 0, MaxLogSize);
    const std::int32_t size = logged > 0 ? logged : state.DataCount;
    const std::int32_t arriving = std::min(1000, size / 2);
    state.DataCount = size - arriving;
    RunViewWindow window(state);
    window.resize(kViewSize);
    window.show();
    if (!WaitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                   5000)) {
        PrintLine(QStringLiteral("run view live: the window was never shown"));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < arriving; ++i) {
        ++state.DataCount;
        window.model().logAppended(state);
    }
    const double append = double(timer.nsecsElapsed()) / 1000.0 / arriving;
    const double refresh = MedianMicroseconds(30, [&] { Refresh(window); });
    const double perReading = append + refresh * (1000.0 / RunViewWindow::kRefreshMs) / 53.0;
    PrintLine(QStringLiteral("run view live, %1 readings logged: %2 us to take a reading in, %3 "
                             "ms a refresh; at 53 readings a second and a refresh every %4 ms, "
                             "%5 us a reading")
                  .arg(size)
                  .arg(append, 0, 'f', 2)
                  .arg(refresh / 1000, 0, 'f', 2)
                  .arg(RunViewWindow::kRefreshMs)
                  .arg(perReading, 0, 'f', 0));
    return 0;
}
