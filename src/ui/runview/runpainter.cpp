/*
 * Paints the run view onto any QPainter. RunViewGeometryFor divides the area into a heading, the
 * plot, the statistics and an optional readout line. PaintRunView then draws the heading, the
 * plot's inside, and finally the frame, ticks, labels, legend, rubber band, pointer and statistics
 * over it. The plot's inside goes either onto a QImage the caller keeps, with trace strokes
 * written straight into its pixels through PlotImage and the image then copied in, or straight
 * onto the painter when no buffer is given. Texts go through a RunTextCache when one is supplied,
 * otherwise through plain drawText.
 */
#include "runpainter.h"

#include "runtextcache.h"

#include "core/runfigure.h"
#include "core/runviewmodel.h"
#include "core/runviewtexts.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

const QColor kPlotBackground(Qt::white);
const QColor kGrid(228, 228, 228);
const QColor kFrame(120, 120, 120);
const QColor kText(Qt::black);
const QColor kSelection(255, 236, 160);
const QColor kPointer(90, 90, 90);
constexpr int kGap = 4;

// Texts drawn through the cache when there is one (the window), else laid out each time (the
// pictures: an SVG keeps them as text).
class Texts
{
public:
    // The font metrics are taken once, here, so a Texts measures in the font the painter had when
    // it was made; that is why PaintRunView builds a separate one after switching to bold.
    Texts(QPainter &painter, RunTextCache *cache)
        : m_painter(painter), m_cache(cache), m_metrics(painter.fontMetrics())
    {
    }
    int width(const QString &text) const
    {
        // With a cache the width is that of the prepared static text, rounded up, so it matches
        // what draw paints; without one it is the metrics' horizontal advance.
        return m_cache ? int(std::ceil(m_cache->text(m_painter, text).size().width()))
                       : m_metrics.horizontalAdvance(text);
    }
    int height() const { return m_metrics.height(); }
    // `text` in `rect`, aligned as asked; cut short with an ellipsis where it does not fit.
    void draw(const QRect &rect, int alignment, QString text) const
    {
        // A text wider than the rect is cut by the metrics to the rect's width, with a trailing
        // ellipsis, before it is drawn or looked up in the cache.
        if (width(text) > rect.width())
            text = m_metrics.elidedText(text, Qt::ElideRight, rect.width());
        if (!m_cache) {
            m_painter.drawText(rect, alignment, text);
            return;
        }
        const QStaticText &prepared = m_cache->text(m_painter, text);
        const QSizeF size = prepared.size();
        double x = rect.left();
        // Right alignment ends the text at rect.right() + 1, the first column past the rect. For a
        // rect with left 10 and width 50 (right 59) and a text 20 wide this gives x = 60 - 20 =
        // 40; centring gives 10 + (50 - 20) / 2 = 25.
        if (alignment & Qt::AlignRight) x = rect.right() + 1 - size.width();
        if (alignment & Qt::AlignHCenter) x = rect.left() + (rect.width() - size.width()) / 2;
        // On the cached path the text is always centred vertically on the metrics' height,
        // whatever vertical flag is passed.
        const double y = rect.top() + (rect.height() - m_metrics.height()) / 2.0;
        m_painter.drawStaticText(QPointF(std::round(x), std::round(y)), prepared);
    }

private:
    QPainter &m_painter;
    RunTextCache *m_cache;
    QFontMetrics m_metrics;
};

// Trace 0 gets the main colour and every other index gets the second.
const QColor &TraceColour(int trace)
{
    return trace == 0 ? kMainTraceColour : kSecondTraceColour;
}

// The plot's own image, where a trace's strokes are written straight into the pixels: a
// column is a few stores a pixel, where the raster engine spends some twenty instructions on
// each row of a one-pixel rectangle.
struct PlotImage
{
    QImage *image = nullptr;
    QPoint origin; // the plot's top left, in the painter's coordinates
    // Device pixels per painter unit: rects arrive in painter units and are scaled by this factor
    // into image pixels.
    qreal ratio = 1;

    void fill(const QRect &rect, const QColor &colour) const
    {
        // Each span is half-open, [left, right + 1), scaled and clamped to the image. With origin
        // x 100 and ratio 2, a one-wide rect at x 110 gives x0 = 20 and x1 = 22, which is two
        // image columns; a rect wholly outside gives an empty range and writes nothing.
        const int x0 = std::max(0, int(std::floor((rect.left() - origin.x()) * ratio)));
        const int x1 =
            std::min(image->width(), int(std::floor((rect.right() + 1 - origin.x()) * ratio)));
        const int y0 = std::max(0, int(std::floor((rect.top() - origin.y()) * ratio)));
        const int y1 =
            std::min(image->height(), int(std::floor((rect.bottom() + 1 - origin.y()) * ratio)));
        // The pixel is stored as an opaque QRgb with no blending, which relies on 32 bits per
        // pixel, as in the RGB32 buffer PaintRunView makes.
        const QRgb pixel = colour.rgb();
        uchar *bits = image->bits();
        const qsizetype stride = image->bytesPerLine();
        for (int y = y0; y < y1; ++y) {
            // Rows are addressed through bytesPerLine rather than width times four.
            QRgb *row = reinterpret_cast<QRgb *>(bits + y * stride);
            for (int x = x0; x < x1; ++x)
                row[x] = pixel;
        }
    }
};

// A trace: its columns' strokes as one-pixel rectangles (written into the plot's image when
// there is one, else filled), then the lines across columns without readings.
void DrawTrace(QPainter &painter, const PlotImage &target, const QList<QLine> &lines,
               const QColor &colour)
{
    // Vertical lines (x1 == x2) become one-pixel-wide rects covering both ends inclusively:
    // (5,30)-(5,20) gives QRect(5, 20, 1, 11). Every other line is kept as a join and stroked
    // afterwards.
    QList<QRect> strokes;
    QList<QLine> joins;
    strokes.reserve(lines.size());
    for (const QLine &line : lines) {
        if (line.x1() == line.x2())
            strokes.append(QRect(line.x1(), std::min(line.y1(), line.y2()), 1,
                                 std::abs(line.y2() - line.y1()) + 1));
        else
            joins.append(line);
    }
    // With an image, the strokes bypass the painter entirely, so only PlotImage's origin and ratio
    // place them; the painter's transform and clip play no part.
    if (target.image) {
        for (const QRect &stroke : std::as_const(strokes))
            target.fill(stroke, colour);
    } else {
        // Without a pen, drawRects fills exactly the rects' own pixels; a pen would add an outline
        // around each one.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRects(strokes);
        painter.setBrush(Qt::NoBrush);
    }
    // Joins use a cosmetic pen of width 0, which is one device pixel wide whatever the transform.
    painter.setPen(QPen(colour, 0));
    painter.drawLines(joins);
}

// The plot's inside: background, selection, grid and both traces.
void DrawPlot(QPainter &painter, const PlotImage &target, const RunViewModel &model,
              const RunFigure &figure)
{
    const QRect &plot = figure.plot;
    const RunRange &range = model.range();
    painter.fillRect(plot, kPlotBackground);
    if (const auto &selection = model.selection()) {
        // The selection's ends are mapped to plot columns, rounded and clamped to the plot. A
        // selection lying wholly to one side leaves b < a, so nothing is filled.
        const int a = std::max(plot.left(), int(std::lround(PlotX(range, plot, selection->first))));
        const int b =
            std::min(plot.right(), int(std::lround(PlotX(range, plot, selection->second))));
        if (b >= a) painter.fillRect(QRect(a, plot.top(), b - a + 1, plot.height()), kSelection);
    }
    // Grid lines are level: filled as thin rectangles, far cheaper than stroked lines.
    QList<QRect> grid;
    // One column per x tick and one row per y tick, each spanning the whole plot.
    for (const RunAxisTick &tick : figure.xTicks)
        grid.append(QRect(tick.at, plot.top(), 1, plot.height()));
    for (const RunAxisTick &tick : figure.yTicks)
        grid.append(QRect(plot.left(), tick.at, plot.width(), 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGrid);
    painter.drawRects(grid);
    for (int t = kRunTraces - 1; t >= 0; --t) // the main trace over the second
        DrawTrace(painter, target, figure.traces[t], TraceColour(t));
}

// Only traces with readings or overloads get a line, and with none of them no box is drawn. The
// text width is capped at plot.width() - 46: a 400-wide plot allows 354, which makes a box of 22 +
// 354 + 12 = 388, starting 8 px inside the plot.
void DrawLegend(QPainter &painter, const Texts &texts, const RunViewModel &model, const QRect &plot)
{
    QStringList lines;
    QList<int> traces;
    for (int t = 0; t < kRunTraces; ++t) {
        const RunSummary &s = model.statistics().traces[t];
        if (s.count == 0 && s.overloads == 0) continue;
        lines.append(LegendText(RunTrace(t), model.shownMarks(), s));
        traces.append(t);
    }
    if (lines.isEmpty()) return;
    const int sample = 22;
    const int line = texts.height();
    int width = 0;
    for (const QString &text : lines)
        width = std::max(width, texts.width(text));
    width = std::min(width, plot.width() - sample - 4 * kGap - 8);
    // The height is one line per entry plus kGap; for two lines of 16 px that is 36.
    const QRect box(plot.left() + 8, plot.top() + 6, sample + width + 3 * kGap,
                    int(lines.size()) * line + kGap);
    painter.setPen(QPen(kFrame, 0));
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int y = box.top() + kGap / 2 + int(i) * line;
        // The swatch is a 2-pixel bar, 22 wide, centred on its row's line height.
        painter.fillRect(QRect(box.left() + kGap, y + line / 2 - 1, sample, 2),
                         TraceColour(traces[i]));
        painter.setPen(kText);
        texts.draw(QRect(box.left() + 2 * kGap + sample, y, width, line),
                   Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
}

// The first line holds the caption; below it come the headings row and one row per trace, each one
// line high.
void DrawStatistics(QPainter &painter, const Texts &texts, const RunViewModel &model,
                    const QRect &area)
{
    const int line = texts.height();
    painter.setPen(kText);
    texts.draw(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               StatisticsCaption(model));
    // The name column takes a seventh of the width, but never less than the sample label. The rest
    // is split evenly among the headings: for a 700-wide area with 7 headings the names get 100
    // and each cell gets 85.
    const int nameWidth = std::max(area.width() / 7, texts.width(QStringLiteral("T1-T2, T2")));
    const QStringList headings = StatisticsHeadings();
    const int cell = (area.width() - nameWidth) / int(headings.size());
    const auto row = [&](int r, const QString &name, const QStringList &cells,
                         const QColor &colour) {
        // Row r lies r + 1 lines down, because the caption holds the first line.
        const int y = area.top() + (r + 1) * line;
        painter.setPen(colour);
        texts.draw(QRect(area.left(), y, nameWidth - kGap, line), Qt::AlignLeft | Qt::AlignVCenter,
                   name);
        painter.setPen(kText);
        for (qsizetype c = 0; c < cells.size(); ++c)
            texts.draw(QRect(area.left() + nameWidth + int(c) * cell, y, cell - kGap, line),
                       Qt::AlignRight | Qt::AlignVCenter, cells[c]);
    };
    row(0, QString(), headings, kText);
    const RunViewModel::Statistics &s = model.statistics();
    for (int t = 0; t < kRunTraces; ++t)
        row(t + 1, TraceName(RunTrace(t), model.shownMarks()),
            StatisticsCells(model.series(), s.traces[t]), TraceColour(t));
}

} // namespace

// Parts are stacked from both ends: the heading takes two lines at the top, the readout one line
// at the bottom when asked for, and the statistics four lines above that. The plot takes what is
// left. For a 600-tall area with 16-px lines and a readout, the readout covers 578..593, the
// statistics 511..574, and the plot 58..470 after the one-pixel inset.
RunViewGeometry RunViewGeometryFor(const QRect &area, const QFontMetrics &metrics, bool readout)
{
    const int line = metrics.height();
    RunViewGeometry g;
    // The margins are 8 px at each side and 6 px at top and bottom.
    const QRect inner = area.adjusted(8, 6, -8, -6);
    g.heading = QRect(inner.left(), inner.top(), inner.width(), 2 * line);
    g.readout =
        readout ? QRect(inner.left(), inner.bottom() - line + 1, inner.width(), line) : QRect();
    const int statisticsBottom = readout ? g.readout.top() - kGap : inner.bottom();
    g.statistics = QRect(inner.left(), statisticsBottom - 4 * line + 1, inner.width(), 4 * line);
    // The left margin fits a y label as wide as "-00000.00" plus two gaps; a wider label would run
    // into the plot.
    const int left =
        inner.left() + metrics.horizontalAdvance(QStringLiteral("-00000.00")) + 2 * kGap;
    const int top = g.heading.bottom() + kGap + line;            // the unit stands above the plot
    // Below the plot, room is left for a line of tick labels and a line of axis caption, each kGap
    // apart.
    const int bottom = g.statistics.top() - 2 * kGap - 2 * line; // tick labels, axis caption
    // The plot's frame lies one pixel outside it.
    g.plot =
        QRect(QPoint(left, top), QPoint(inner.right() - 2 * kGap, bottom)).adjusted(1, 1, -1, -1);
    return g;
}

QString RunViewTitle(const RunViewModel &model)
{
    return RunTitle(model);
}

// The order matters because later steps draw over earlier ones: the plot's inside first, then the
// frame, marks, labels, legend, band and pointer on top of it, and the statistics last.
void PaintRunView(QPainter &painter, const RunViewModel &model, const QRect &area,
                  const RunPaintExtras &extras)
{
    // The metrics are taken before the bold switch, so every line height and layout uses the
    // regular font.
    const QFontMetrics metrics = painter.fontMetrics();
    const RunViewGeometry g = RunViewGeometryFor(area, metrics, extras.readout);
    const int line = metrics.height();
    // With antialiasing off, integer rects and zero-width lines cover whole pixels only.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const Texts texts(painter, extras.texts);

    QFont bold = painter.font();
    bold.setBold(true);
    // save and restore keep the bold font to the title line. The temporary Texts is made after
    // setFont, so it measures in bold.
    painter.save();
    painter.setFont(bold);
    painter.setPen(kText);
    Texts(painter, extras.texts)
        .draw(QRect(g.heading.topLeft(), QSize(g.heading.width(), line)),
              Qt::AlignLeft | Qt::AlignVCenter, RunTitle(model));
    painter.restore();
    texts.draw(QRect(g.heading.left(), g.heading.top() + line, g.heading.width(), line),
               Qt::AlignLeft | Qt::AlignVCenter, RunSubtitle(model));
    // In an area too small for a 20-pixel plot, only the heading is drawn.
    if (g.plot.width() < 20 || g.plot.height() < 20) return;

    const QRect &plot = g.plot;
    RunFigureSpec spec;
    spec.plot = plot;
    // The tick spacing handed to MakeRunFigure is one "00.00.00" label plus three gaps across, and
    // two lines down.
    spec.xSpacing = texts.width(QStringLiteral("00.00.00")) + 3 * kGap;
    spec.ySpacing = 2 * line;
    const RunFigure figure = MakeRunFigure(model.series(), model.range(), spec);
    if (extras.plotBuffer) {
        // Drawn on an image of its own, where nothing clips: the raster engine fills a
        // rectangle there at the speed of memory, then the plot is copied in one piece.
        QImage &buffer = *extras.plotBuffer;
        const qreal ratio = painter.device()->devicePixelRatio();
        // The buffer is sized in device pixels: a 400 x 300 plot at ratio 2 needs 800 x 600. It is
        // rebuilt only when the size or format differs, so repeated paints reuse it.
        const QSize pixels = plot.size() * ratio;
        if (buffer.size() != pixels || buffer.format() != QImage::Format_RGB32)
            buffer = QImage(pixels, QImage::Format_RGB32);
        // With the ratio set on the buffer, drawImage at plot.topLeft() maps it back onto exactly
        // the plot's size in painter units.
        buffer.setDevicePixelRatio(ratio);
        QPainter plotPainter(&buffer);
        // The translation lets DrawPlot use the main painter's coordinates, with the plot's top
        // left landing at buffer pixel (0, 0), the same origin given to PlotImage.
        plotPainter.translate(-plot.topLeft());
        // DrawPlot first fills the whole plot with the background, so a freshly allocated,
        // uninitialised buffer is fully covered.
        DrawPlot(plotPainter, PlotImage{&buffer, plot.topLeft(), ratio}, model, figure);
        // The buffer's painter is ended before the buffer is copied, so everything drawn on it is
        // in the image.
        plotPainter.end();
        painter.drawImage(plot.topLeft(), buffer);
    } else {
        // A null image makes DrawTrace fill its strokes through the painter, which keeps them as
        // rectangles in an SVG.
        DrawPlot(painter, PlotImage{}, model, figure);
    }

    // The frame stands just outside the plot, so no reading hides under it.
    const QRect frame = plot.adjusted(-1, -1, 1, 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFrame);
    // Top, bottom, left and right: one-pixel rects along the frame's edges.
    const QRect sides[] = {{frame.left(), frame.top(), frame.width(), 1},
                           {frame.left(), frame.bottom(), frame.width(), 1},
                           {frame.left(), frame.top(), 1, frame.height()},
                           {frame.right(), frame.top(), 1, frame.height()}};
    painter.drawRects(sides, 4);
    QList<QRect> marks;
    // Each tick mark starts on the frame line and reaches 3 px beyond it, below the plot for x and
    // to its left for y.
    for (const RunAxisTick &tick : figure.xTicks)
        marks.append(QRect(tick.at, plot.bottom() + 1, 1, 4));
    for (const RunAxisTick &tick : figure.yTicks)
        marks.append(QRect(plot.left() - 4, tick.at, 4, 1));
    painter.setBrush(kText);
    painter.drawRects(marks);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(kText);
    for (const RunAxisTick &tick : figure.xTicks) {
        // Each x label is centred on its tick through a rect exactly as wide as the label.
        const int width = texts.width(tick.label);
        texts.draw(QRect(tick.at - width / 2, plot.bottom() + kGap, width, line),
                   Qt::AlignHCenter | Qt::AlignVCenter, tick.label);
    }
    // Y labels are right-aligned in the margin running from the area's left edge to kGap short of
    // the plot.
    for (const RunAxisTick &tick : figure.yTicks)
        texts.draw(QRect(area.left(), tick.at - line / 2, plot.left() - kGap - area.left(), line),
                   Qt::AlignRight | Qt::AlignVCenter, tick.label);
    texts.draw(QRect(plot.left(), plot.bottom() + kGap + line, plot.width(), line),
               Qt::AlignHCenter | Qt::AlignVCenter, AxisCaption(model.series().axis()));
    // The unit caption sits just above the plot, right-aligned to the plot's left edge.
    texts.draw(QRect(area.left(), plot.top() - line - kGap / 2, plot.left() - area.left(), line),
               Qt::AlignRight | Qt::AlignVCenter, UnitCaption(model.shownMarks()));

    // A non-empty status takes precedence; the fixed message appears only when the series is empty
    // and there is no status.
    if (model.series().isEmpty() || !extras.status.isEmpty())
        texts.draw(QRect(plot.left(), plot.center().y() - line / 2, plot.width(), line),
                   Qt::AlignHCenter | Qt::AlignVCenter,
                   extras.status.isEmpty() ? QStringLiteral("No readings yet") : extras.status);
    DrawLegend(painter, texts, model, plot);

    if (extras.rubberBand) {
        painter.setPen(QPen(kText, 0, Qt::DashLine));
        // The band is normalized so a leftward or upward drag still has a positive size, then
        // clipped to the plot.
        painter.drawRect(extras.rubberBand->normalized().intersected(plot));
    }
    // The pointer line is drawn only over plot columns. Its readout is laid out on every paint,
    // and only when the geometry has a readout line.
    if (extras.pointerX && *extras.pointerX >= plot.left() && *extras.pointerX <= plot.right()) {
        painter.setPen(QPen(kPointer, 0, Qt::DotLine));
        painter.drawLine(*extras.pointerX, plot.top(), *extras.pointerX, plot.bottom());
        if (!g.readout.isEmpty()) {
            painter.setPen(kText);
            // Changes with every move: laid out afresh, never kept.
            painter.drawText(g.readout, Qt::AlignLeft | Qt::AlignVCenter,
                             PointerReadout(model, plot, *extras.pointerX));
        }
    }
    DrawStatistics(painter, texts, model, g.statistics);
}

QString PointerReadout(const RunViewModel &model, const QRect &plot, int x)
{
    const RunSeries &series = model.series();
    if (series.isEmpty()) return {};
    const double at = RunXAt(model.range(), plot, x);
    qint64 i = series.lowerBound(at);
    // The code steps back one reading when i is past the end, or when the previous reading is
    // strictly nearer. With readings at 10 and 20 and i on 20: at 14, 4 < 6 picks 10; at 15, 5 < 5
    // fails and 20 stays, so a tie goes to the later reading.
    if (i == series.size() || (i > 0 && at - double(series.x(i - 1)) < double(series.x(i)) - at))
        --i;
    QStringList parts{PlaceText(series, double(series.x(i)))};
    const QString unit = UnitCaption(series.marks(i, i + 1));
    for (int t = 0; t < kRunTraces; ++t) {
        const RunTrace trace = RunTrace(t);
        const QString name = TraceName(trace, series.marks(i, i + 1));
        // A shown value gives name, value and unit; an overload gives "OL"; otherwise the trace is
        // left out of the readout.
        if (series.shown(trace, i))
            parts.append(
                QStringLiteral("%1 %2 %3").arg(name, ValueText(series.value(trace, i)), unit));
        else if (series.overload(trace, i))
            parts.append(QStringLiteral("%1 OL").arg(name));
    }
    return parts.join(QStringLiteral("    "));
}
