#include "chartview.h"

#include "chartpainter.h"
#include "cursorline.h"
#include "regionblit.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPaintEvent>
#include <QtMath>

ChartView::ChartView(const SharedState &state, const ChartGeometry &geometry, QWidget *parent)
    : QWidget(parent), m_state(state), m_geometry(geometry)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedSize(geometry.width + 2 * kBorder, geometry.height + 2 * kBorder);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    // Keyboard users reach the chart to page with Home, Page Up, Page Down and End.
    setFocusPolicy(Qt::StrongFocus);
    // Every paint covers the whole widget, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_drawingArea = new QWidget(this);
    m_drawingArea->setObjectName(QStringLiteral("Picture1_area"));
    m_drawingArea->setGeometry(kBorder, kBorder, geometry.width, geometry.height);
    m_drawingArea->setAttribute(Qt::WA_TransparentForMouseEvents);
}

CursorLine *ChartView::makeCursorLine(const QColor &colour, int length, int x)
{
    m_line = new CursorLine(colour, length, m_drawingArea);
    m_line->setObjectName(QStringLiteral("Line1"));
    m_line->moveToX(x);
    m_line->hide();
    return m_line;
}

void ChartView::setReadoutBoxes(std::span<const ReadoutBox> specs, const QList<QLabel *> &boxes)
{
    m_boxSpecs = specs;
    m_boxes = boxes;
    for (QLabel *box : boxes)
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
}

namespace {

bool SamePoints(const ChartPlot &a, const ChartPlot &b, int count)
{
    for (std::size_t i = 1; i <= std::size_t(count); ++i)
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
    return true;
}

// Widget pixels as device pixels of the images, rounded outwards.
QRect DevicePixels(const QRect &rect, qreal scale)
{
    if (rect.isEmpty()) return {};
    return QRect(
        QPoint(qFloor(rect.left() * scale), qFloor(rect.top() * scale)),
        QPoint(qCeil((rect.right() + 1) * scale) - 1, qCeil((rect.bottom() + 1) * scale) - 1));
}

} // namespace

void ChartView::redraw()
{
    const QRect changed = updatePageImage();
    if (!changed.isEmpty()) update(changed);
}

QRect ChartView::updatePageImage()
{
    // The images are kept at the screen's scale, so dots and lines are as sharp as the text; a
    // window moved to a screen of another scale starts them afresh.
    const qreal scale = devicePixelRatioF();
    if (m_frame.isNull() || m_frame.devicePixelRatio() != scale) {
        m_frame = ChartFrameImage(m_geometry, kBorder, scale);
        m_page = QImage();
    }
    const ChartPlot plot = PlotPage(m_state, m_geometry);
    const bool valid = !m_page.isNull();
    if (valid && plot.count == m_drawn.count && SamePoints(plot, m_drawn, plot.count)) return {};

    const bool grewByOne =
        valid && plot.count == m_drawn.count + 1 && SamePoints(plot, m_drawn, m_drawn.count);
    const QRect area(0, 0, m_geometry.width, m_geometry.height);
    const auto inWidget = [&area](const QRect &drawn) {
        return (drawn & area).translated(kBorder, kBorder);
    };
    QRect changed;
    if (!valid) {
        m_page = m_frame.copy();
        changed = rect();
    } else if (!grewByOne) {
        // Only what the last page drew differs from the bare frame: a new page puts back just
        // those pixels, and the screen is sent just them and the new page's.
        changed = inWidget(ChartPageRect(m_drawn));
        CopyPixels(m_frame, DevicePixels(changed, scale), m_page);
    }
    QPainter painter(&m_page);
    painter.setClipRect(ChartAreaRect(m_geometry, kBorder, scale));
    painter.translate(kBorder, kBorder);
    if (grewByOne) {
        PaintChartPageEnd(painter, plot);
        changed = inWidget(ChartPageEndRect(plot));
    } else {
        PaintChartPage(painter, plot);
        changed |= inWidget(ChartPageRect(plot));
    }
    m_drawn = plot;
    return changed;
}

void ChartView::paintEvent(QPaintEvent *event)
{
    // Redraw has normally brought the image up to date; a change made without it still shows,
    // if need be in the next paint.
    const QRect changed = updatePageImage();
    if (!changed.isEmpty() && !event->region().contains(changed)) update(changed);
    QPainter painter(this);
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::SVG) {
        // Rendered into a drawing (the graph saved as SVG): lines and dots, not an image.
        PaintChartFrame(painter, m_geometry, kBorder);
        painter.setClipRect(QRect(kBorder, kBorder, m_geometry.width, m_geometry.height));
        painter.translate(kBorder, kBorder);
        PaintChartPage(painter, PlotPage(m_state, m_geometry));
        return;
    }
    painter.drawImage(0, 0, m_page);
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    // Holding the mouse makes the first move outside reach the chart, however fast it goes.
    if (mouseGrabber() != this) grabMouse();
    const QPoint pointer = event->position().toPoint() - QPoint(kBorder, kBorder);
    const ReadoutPlacement placed =
        PlaceReadout(pointer, m_geometry, m_boxSpecs, CurrentChartPage(m_state));
    if (!placed.inside) {
        hideReadout();
        return;
    }
    m_tracking = true;
    if (m_line) m_line->show();
    for (QLabel *box : std::as_const(m_boxes))
        box->show();
    for (int i = 0; i < m_boxes.size() && i < kMaxReadoutBoxes; ++i)
        m_boxes[i]->move(placed.boxes[std::size_t(i)]);
    if (m_line) m_line->moveToX(placed.lineX);
    Q_EMIT readoutChanged(placed.reading);
}

void ChartView::hideEvent(QHideEvent *)
{
    // A chart that goes away while tracking must not keep the mouse.
    if (m_tracking || mouseGrabber() == this) hideReadout();
}

void ChartView::hideReadout()
{
    if (m_line) m_line->hide();
    Q_EMIT readoutChanged(0);
    for (QLabel *box : std::as_const(m_boxes))
        box->hide();
    m_tracking = false;
    if (mouseGrabber() == this) releaseMouse();
}
