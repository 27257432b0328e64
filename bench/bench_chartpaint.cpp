// Cost of painting one chart with a full page: the frame (axis, dotted grid, ticks) comes from
// a cached image, and only the page's dots and lines are drawn each time. Printed beside the
// cost of drawing the frame anew, which every paint would pay without the cache.
#include "benchsupport.h"

#include "core/chartmath.h"
#include "core/sharedstate.h"
#include "ui/common/chartpainter.h"
#include "ui/common/chartview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <vector>

namespace {

constexpr int kRounds = 300;

template <typename Paint> double MedianMicroseconds(Paint paint)
{
    std::vector<double> samples;
    samples.reserve(kRounds);
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        paint();
        samples.push_back(timer.nsecsElapsed() / 1000.0);
    }
    return Summarise(samples).median;
}

void MeasureChart(const char *name, const SharedState &state, const ChartGeometry &geometry)
{
    ChartView view(state, geometry);
    QImage target(view.size(), QImage::Format_RGB32);
    const double paint = MedianMicroseconds([&] { view.render(&target); });
    const double frameAnew = MedianMicroseconds([&] {
        const QImage frame = ChartFrameImage(geometry, ChartView::kBorder);
        QPainter painter(&target);
        painter.drawImage(0, 0, frame);
    });
    PrintLine(QStringLiteral("chart paint, %1, full page: %2 us a paint with the cached frame; "
                             "drawing the frame anew alone costs %3 us (%4x the whole paint)")
                  .arg(QLatin1String(name))
                  .arg(paint, 0, 'f', 1)
                  .arg(frameAnew, 0, 'f', 1)
                  .arg(frameAnew / paint, 0, 'f', 2));
}

} // namespace

int main(int argc, char **argv)
{
    PrepareBenchEnvironment();
    QApplication app(argc, argv);
    SharedState state;
    ResetToStartupDefaults(state);
    for (int i = 1; i <= 250; ++i)
        state.appendRecord()->Value = (i * 37 % 300) - 150.0;
    state.PageStart = 101;
    state.PagePoints = 100;
    MeasureChart("strip chart", state, kStripChartGeometry);
    MeasureChart("graph plot", state, kGraphGeometry);
    return 0;
}
