/*
 * Draws the graph window's current page onto one landscape sheet. PrintGraphReport checks the
 * caption counts, begins the document, lets drawSheet draw the title, captions, frame, ticks, grid
 * and readings, then ends it; any false from the canvas aborts the document. drawSheet fills
 * state.PlotPoints through ComputePagePoints before it reads them, so the printed points come from
 * the window's own computation. All positions are twips, and GraphPaperX/Y put each chart pixel at
 * 15 twips from the frame's top-left corner (kLeft, kTop).
 */
#include "graphreport.h"

#include "core/chartmath.h"

namespace {

const QString kFont = QStringLiteral("Arial");
constexpr int kLeft = 3000;
constexpr int kTop = 2500;
constexpr int kRight = 13605;
constexpr int kBottom = 9940;
// 3726 twips below kTop, which is nine grid steps of 414, so the solid zero line lies on the ninth
// dotted line (i = 9 in the grid loop).
constexpr int kZeroY = 6226;
constexpr int kGridStep = 414;
// kRight - kLeft is 10605 twips, that is 101 steps of 105.
constexpr int kTickStep = 105;
constexpr int kTickTop = 9880;
constexpr int kDotRadius = 30;
constexpr int kPageNumberXs[] = {3105, 8230, 13470};

bool drawSheet(PrintCanvas &canvas, SharedState &state, const GraphCaptions &captions)
{
    using Style = PrintCanvas::LineStyle;
    if (!canvas.setFont(kFont, 24, true) || !canvas.drawText(5300, 800, kGraphReportTitle) ||
        !canvas.setFont(kFont, 10, false))
        return false;
    // Label k's top sits 80 twips above dotted line k + 1; for k = 0, y = 2834 against the line at
    // 2914.
    for (int k = 0; k < 17; ++k)
        if (!canvas.drawText(2500, 2834 + kGridStep * k, captions.scale.at(k))) return false;
    // The three page numbers go just below the frame's bottom edge at 9940.
    for (int k = 0; k < 3; ++k)
        if (!canvas.drawText(kPageNumberXs[k], 10000, captions.pageNumbers.at(k))) return false;
    if (!canvas.drawText(7000, 1500, captions.clockText)) return false;

    if (!canvas.drawLine(kLeft, kTop, kRight, kTop, Style::Solid) ||
        !canvas.drawLine(kLeft, kBottom, kRight, kBottom, Style::Solid) ||
        !canvas.drawLine(kLeft, kTop, kLeft, kBottom, Style::Solid) ||
        !canvas.drawLine(kRight, kTop, kRight, kBottom, Style::Solid) ||
        !canvas.drawLine(kLeft, kZeroY, kRight, kZeroY, Style::Solid))
        return false;
    for (int i = 1; i <= kPageSize; ++i) {
        const int x = kLeft + kTickStep * i;
        if (!canvas.drawLine(x, kTickTop, x, kBottom, Style::Solid)) return false;
    }
    for (int i = 1; i <= 17; ++i) {
        const int y = kTop + kGridStep * i;
        if (!canvas.drawLine(kLeft, y, kRight, y, Style::Dotted)) return false;
    }

    // Readings: the page's points as the window plots them, each dot over the lines it ends.
    const int points = ComputePagePoints(state, kGraphGeometry);
    const auto paperAt = [&state](int i) {
        const PlotPoint &p = state.PlotPoints[static_cast<std::size_t>(i)];
        return std::pair{GraphPaperX(p.x), GraphPaperY(p.y)};
    };
    // A single point has no segment to carry its dot, so it is drawn alone; with no points,
    // nothing is drawn.
    if (points == 1) {
        const auto [x, y] = paperAt(1);
        if (!canvas.drawDot(x, y, kDotRadius)) return false;
    }
    // Points count from 1. Each segment draws both end dots, so every inner point gets its dot
    // twice.
    for (int i = 2; i <= points; ++i) {
        const auto [x, y] = paperAt(i);
        const auto [px, py] = paperAt(i - 1);
        if (!canvas.drawLine(x, y, px, py, Style::Solid) || !canvas.drawDot(x, y, kDotRadius) ||
            !canvas.drawDot(px, py, kDotRadius))
            return false;
    }
    return true;
}

} // namespace

ReportOutcome PrintGraphReport(PrintCanvas &canvas, SharedState &state,
                               const GraphCaptions &captions)
{
    // Checked before begin so bad captions never start a document; drawSheet's at() calls rely on
    // these sizes.
    if (captions.scale.size() != 17 || captions.pageNumbers.size() != 3)
        return ReportOutcome::Failed;
    if (!canvas.begin(PrintCanvas::Orientation::Landscape)) {
        canvas.abort();
        return ReportOutcome::Failed;
    }
    if (!drawSheet(canvas, state, captions) || !canvas.end()) {
        canvas.abort();
        return ReportOutcome::Failed;
    }
    return ReportOutcome::Printed;
}
