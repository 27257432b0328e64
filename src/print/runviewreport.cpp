/*
 * Lays out the run view sheet. PrintRunView begins a landscape document and DrawSheet draws the
 * heading, grid, traces, frame, ticks, captions, legend and statistics through a Sheet.
 * PrintRunView then ends the document, or aborts it if any canvas call failed. Sheet chains calls
 * and latches the first failure: after one false it skips every later call, so DrawSheet needs no
 * checks and PrintRunView reads ok once. The plot geometry comes from MakeRunFigure, which gets
 * the paper plot rectangle and spacings in twips.
 */
#include "runviewreport.h"

#include "core/runfigure.h"
#include "core/runviewmodel.h"
#include "core/runviewtexts.h"

namespace {

const QString kFont = QStringLiteral("Arial");
constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kGrid = 0xffb4b4b4;
constexpr int kLine = 260;       // a line of 10-point text
constexpr int kCharWidth = 112;  // a digit of 10-point Arial, near enough to align by
constexpr int kColumnWidth = 10; // twips a column of the reduction spans
constexpr int kStrokeFloor = 12; // a column of one value still shows as a dot

// The width is estimated from the character count; "12.5" gives 4 × 112 = 448 twips. It is used to
// centre and right-align labels.
int TextWidth(const QString &text)
{
    return int(text.size()) * kCharWidth;
}

class Sheet
{
public:
    explicit Sheet(PrintCanvas &canvas) : m_canvas(canvas) {}
    bool ok() const { return m_ok; }
    Sheet &colour(QRgb c)
    {
        m_ok = m_ok && m_canvas.setColor(c);
        return *this;
    }
    Sheet &font(int points, bool bold)
    {
        m_ok = m_ok && m_canvas.setFont(kFont, points, bold);
        return *this;
    }
    Sheet &text(int x, int y, const QString &t)
    {
        // Empty text is skipped and counts as success, so a blank caption costs no canvas call.
        m_ok = m_ok && (t.isEmpty() || m_canvas.drawText(x, y, t));
        return *this;
    }
    Sheet &line(const QLine &l, PrintCanvas::LineStyle style = PrintCanvas::LineStyle::Solid)
    {
        m_ok = m_ok && m_canvas.drawLine(l.x1(), l.y1(), l.x2(), l.y2(), style);
        return *this;
    }

private:
    PrintCanvas &m_canvas;
    bool m_ok = true;
};

void DrawSheet(Sheet &sheet, const RunViewModel &model)
{
    const QRect &plot = kRunViewPaperPlot;
    sheet.font(16, true).text(0, 0, RunTitle(model));
    sheet.font(10, false).text(0, 500, RunSubtitle(model));

    RunFigureSpec spec;
    spec.plot = plot;
    spec.columnWidth = kColumnWidth;
    // Tick spacing of 12 digits (1344 twips) across and 3 lines (780 twips) down.
    spec.xSpacing = 12 * kCharWidth;
    spec.ySpacing = 3 * kLine;
    const RunFigure figure = MakeRunFigure(model.series(), model.range(), spec);

    // The grey grid is drawn first so the traces and frame lie over it.
    sheet.colour(kGrid);
    for (const RunAxisTick &tick : figure.xTicks)
        sheet.line(QLine(tick.at, plot.top(), tick.at, plot.bottom()),
                   PrintCanvas::LineStyle::Dotted);
    for (const RunAxisTick &tick : figure.yTicks)
        sheet.line(QLine(plot.left(), tick.at, plot.right(), tick.at),
                   PrintCanvas::LineStyle::Dotted);
    // Traces are drawn from last to first, so trace 0 ends on top.
    for (int t = kRunTraces - 1; t >= 0; --t) {
        sheet.colour(kRunTraceColours[t]);
        for (QLine l : figure.traces[t]) {
            // A vertical stroke shorter than 12 twips is widened to 12 around y1. For y1 = y2 =
            // 500 it becomes 494..506.
            if (l.x1() == l.x2() && std::abs(l.y2() - l.y1()) < kStrokeFloor)
                l.setLine(l.x1(), l.y1() - kStrokeFloor / 2, l.x2(), l.y1() + kStrokeFloor / 2);
            sheet.line(l);
        }
    }
    // The black frame goes over the traces' ends at the plot edges.
    sheet.colour(kBlack);
    sheet.line(QLine(plot.topLeft(), plot.topRight()))
        .line(QLine(plot.bottomLeft(), plot.bottomRight()))
        .line(QLine(plot.topLeft(), plot.bottomLeft()))
        .line(QLine(plot.topRight(), plot.bottomRight()));
    for (const RunAxisTick &tick : figure.xTicks)
        sheet.line(QLine(tick.at, plot.bottom(), tick.at, plot.bottom() + 80))
            .text(tick.at - TextWidth(tick.label) / 2, plot.bottom() + 120, tick.label);
    for (const RunAxisTick &tick : figure.yTicks)
        sheet.line(QLine(plot.left() - 80, tick.at, plot.left(), tick.at))
            .text(plot.left() - 140 - TextWidth(tick.label), tick.at - kLine / 2, tick.label);
    const QString axis = AxisCaption(model.series().axis());
    sheet.text(plot.center().x() - TextWidth(axis) / 2, plot.bottom() + 120 + kLine, axis);
    const QString unit = UnitCaption(model.shownMarks());
    // The unit sits over the y labels, one line plus 60 twips above the plot.
    sheet.text(plot.left() - 140 - TextWidth(unit), plot.top() - kLine - 60, unit);

    // The legend, top left in the plot.
    int y = plot.top() + 120;
    for (int t = 0; t < kRunTraces; ++t) {
        const RunSummary &s = model.statistics().traces[t];
        // A trace with no count and no overloads gets no legend row, and later rows move up.
        if (s.count == 0 && s.overloads == 0) continue;
        sheet.colour(kRunTraceColours[t])
            .line(QLine(plot.left() + 150, y + kLine / 2, plot.left() + 550, y + kLine / 2))
            .colour(kBlack)
            .text(plot.left() + 650, y, LegendText(RunTrace(t), model.shownMarks(), s));
        y += kLine;
    }

    // The statistics.
    y = plot.bottom() + 120 + 3 * kLine;
    sheet.text(0, y, StatisticsCaption(model));
    constexpr int kNameWidth = 2400;
    constexpr int kCell = 2200;
    const auto row = [&](int r, const QString &name, const QStringList &cells, QRgb colour) {
        const int rowY = y + (r + 1) * kLine;
        sheet.colour(colour).text(0, rowY, name).colour(kBlack);
        for (qsizetype c = 0; c < cells.size(); ++c)
            sheet.text(kNameWidth + int(c + 1) * kCell - TextWidth(cells[c]), rowY, cells[c]);
    };
    // Row r sits (r + 1) lines below the caption: headings in row 0, trace t in row t + 1.
    row(0, QString(), StatisticsHeadings(), kBlack);
    for (int t = 0; t < kRunTraces; ++t)
        row(t + 1, TraceName(RunTrace(t), model.shownMarks()),
            StatisticsCells(model.series(), model.statistics().traces[t]), kRunTraceColours[t]);
}

} // namespace

ReportOutcome PrintRunView(PrintCanvas &canvas, const RunViewModel &model)
{
    if (!canvas.begin(PrintCanvas::Orientation::Landscape)) {
        canvas.abort();
        return ReportOutcome::Failed;
    }
    Sheet sheet(canvas);
    DrawSheet(sheet, model);
    if (!sheet.ok() || !canvas.end()) {
        canvas.abort();
        return ReportOutcome::Failed;
    }
    return ReportOutcome::Printed;
}
