/*
 * A widget that holds the pointer and drag state and turns input into range changes or selections
 * on the model. Every range change goes through applyRange, which sets the model, schedules a
 * repaint and emits rangeChanged. paintEvent passes the pointer column, the rubber band, the
 * status and the widget's own plot buffer and text cache to PaintRunView. plotRect recomputes the
 * geometry from the current size and font on each call, so hit tests use the same plot that is
 * painted.
 */
#include "runplotview.h"

#include "runpainter.h"

#include "core/runfigure.h"
#include "core/runviewmodel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// A drag shorter than this is a click; one flatter than this zooms the time alone.
constexpr int kLeastDrag = 5;
// The factor is 0.8 raised to the number of notches: one notch forward gives 0.8, one back gives
// 1.25, and a half notch from a fine-grained wheel gives about 0.89.
constexpr double kWheelZoom = 0.8; // a notch of the wheel

} // namespace

RunPlotView::RunPlotView(RunViewModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("runPlot"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(420, 300);
    // paintEvent fills the whole rect first, so Qt need not erase the background beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RunPlotView::setStatus(const QString &status)
{
    m_status = status;
    update();
}

QRect RunPlotView::plotRect() const
{
    return RunViewGeometryFor(rect(), fontMetrics(), true).plot;
}

void RunPlotView::applyRange(const RunRange &range)
{
    m_model.setRange(range);
    update();
    Q_EMIT rangeChanged();
}

void RunPlotView::zoomBy(double factor)
{
    const RunRange &r = m_model.range();
    applyRange(ZoomedX(r, (r.x0 + r.x1) / 2, factor, m_model.series()));
}

void RunPlotView::panBy(double fraction)
{
    applyRange(PannedX(m_model.range(), fraction, m_model.series()));
}

void RunPlotView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    RunPaintExtras extras;
    extras.readout = true;
    extras.status = m_status;
    extras.pointerX = m_pointerX;
    extras.plotBuffer = &m_plotBuffer;
    extras.texts = &m_texts;
    // A band appears only once the drag reaches kLeastDrag in Manhattan length. A Shift selection
    // or a flat drag (less than 5 px up or down) gives a band spanning the plot's full height; any
    // other drag shows its own rectangle.
    if (m_pressAt && (m_dragTo - *m_pressAt).manhattanLength() >= kLeastDrag) {
        const QRect plot = plotRect();
        extras.rubberBand =
            m_selecting || std::abs(m_dragTo.y() - m_pressAt->y()) < kLeastDrag
                ? QRect(QPoint(m_pressAt->x(), plot.top()), QPoint(m_dragTo.x(), plot.bottom()))
                : QRect(*m_pressAt, m_dragTo);
    }
    PaintRunView(painter, m_model, rect(), extras);
}

void RunPlotView::mousePressEvent(QMouseEvent *event)
{
    // A press with another button, or outside the plot, starts no drag and is passed on to
    // QWidget.
    if (event->button() != Qt::LeftButton || !plotRect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressAt = m_dragTo = event->position().toPoint();
    m_selecting = event->modifiers() & Qt::ShiftModifier;
}

void RunPlotView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_pressAt) m_dragTo = at;
    const QRect plot = plotRect();
    // The pointer column is kept only inside the plot, and every move repaints so the line and
    // readout follow it.
    m_pointerX = plot.contains(at) ? std::optional<int>(at.x()) : std::nullopt;
    update();
}

void RunPlotView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint from = *m_pressAt;
    const QPoint to = event->position().toPoint();
    m_pressAt.reset();
    const QRect plot = plotRect();
    const RunRange &r = m_model.range();
    // Both ends are clamped to the plot before conversion, so a drag that leaves the plot zooms to
    // the plot's edge.
    const double xa = RunXAt(r, plot, std::clamp(from.x(), plot.left(), plot.right()));
    const double xb = RunXAt(r, plot, std::clamp(to.x(), plot.left(), plot.right()));
    // A release under kLeastDrag is a click and clears the selection. The zoom branches return
    // early because applyRange already schedules the repaint.
    if ((to - from).manhattanLength() < kLeastDrag) {
        m_model.clearSelection();
    } else if (m_selecting) {
        m_model.select(xa, xb);
    } else if (std::abs(to.y() - from.y()) < kLeastDrag) {
        // A flat drag: the time alone, the values still fitted.
        RunRange zoomed = ZoomedTo(r, xa, xb, r.y0, r.y1, m_model.series());
        // The old range's valuesAuto is carried over, and the result is passed through Settled.
        zoomed.valuesAuto = r.valuesAuto;
        applyRange(Settled(zoomed, m_model.series()));
        return;
    } else {
        const double ya = ValueAt(r, plot, std::clamp(from.y(), plot.top(), plot.bottom()));
        const double yb = ValueAt(r, plot, std::clamp(to.y(), plot.top(), plot.bottom()));
        applyRange(ZoomedTo(r, xa, xb, ya, yb, m_model.series()));
        return;
    }
    update();
}

void RunPlotView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) applyRange(WholeRun(m_model.range(), m_model.series()));
}

void RunPlotView::wheelEvent(QWheelEvent *event)
{
    // A notch is 120 units. A purely horizontal scroll gives 0 and is returned unaccepted, so the
    // event propagates.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    const QRect plot = plotRect();
    const QPointF at = event->position();
    const RunRange &r = m_model.range();
    if (event->modifiers() & Qt::ShiftModifier) {
        applyRange(PannedX(r, -0.1 * notches, m_model.series()));
    } else if (event->modifiers() & Qt::ControlModifier) {
        applyRange(
            ZoomedY(r, ValueAt(r, plot, at.y()), std::pow(kWheelZoom, notches), m_model.series()));
    } else {
        // The anchor is clamped to the plot, so wheeling over a margin zooms about the nearer plot
        // edge.
        const double anchor =
            RunXAt(r, plot, std::clamp<double>(at.x(), plot.left(), plot.right()));
        applyRange(ZoomedX(r, anchor, std::pow(kWheelZoom, notches), m_model.series()));
    }
    event->accept();
}

void RunPlotView::keyPressEvent(QKeyEvent *event)
{
    const RunSeries &series = m_model.series();
    const RunRange &r = m_model.range();
    switch (event->key()) {
    case Qt::Key_Home:
        applyRange(WholeRun(r, series));
        break;
    case Qt::Key_End:
        applyRange(FollowingNewest(r, series));
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(0.5);
        break;
    case Qt::Key_Minus:
        zoomBy(2);
        break;
    case Qt::Key_Left:
        panBy(-0.25);
        break;
    case Qt::Key_Right:
        panBy(0.25);
        break;
    case Qt::Key_PageUp:
        panBy(-1);
        break;
    case Qt::Key_PageDown:
        panBy(1);
        break;
    // Only valuesAuto changes here; Settled works from the current range.
    case Qt::Key_0: {
        RunRange fitted = r;
        fitted.valuesAuto = true;
        applyRange(Settled(fitted, series));
        break;
    }
    // Escape drops a drag in progress without applying it.
    case Qt::Key_Escape:
        m_pressAt.reset();
        m_model.clearSelection();
        update();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void RunPlotView::leaveEvent(QEvent *event)
{
    // Leaving the widget removes the pointer line and readout on the next paint.
    m_pointerX.reset();
    update();
    QWidget::leaveEvent(event);
}
