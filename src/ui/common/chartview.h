// One trend chart of either window, parametrised by its geometry: a bordered drawing area that
// shows the current page from the shared state, kept as an image at the screen's scale that a
// new reading only adds its segment to (so only that segment's pixels reach the screen), with a
// cursor readout (a dotted line and boxes) that follows the pointer and says which reading it
// points at.
#pragma once

#include "core/chartmath.h"

#include <QImage>
#include <QList>
#include <QWidget>

class CursorLine;
class QLabel;

class ChartView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBorder = 1; // drawing-area (x, y) is widget (x + 1, y + 1)

    ChartView(const SharedState &state, const ChartGeometry &geometry, QWidget *parent = nullptr);

    // Holds the cursor readout, which is clipped to it and lets mouse input pass to the chart.
    QWidget *drawingArea() const { return m_drawingArea; }

    // The dotted cursor line, hidden at x until the pointer comes; made before any box so the
    // boxes stand above it.
    CursorLine *makeCursorLine(const QColor &colour, int length, int x);
    // The readout boxes (children of the drawing area) and where each stands; specs must
    // outlive the view.
    void setReadoutBoxes(std::span<const ReadoutBox> specs, const QList<QLabel *> &boxes);

    // Brings the shown page up to the shared state: a page that grew by one reading repaints
    // only its new segment, any other change the whole chart.
    void redraw();

    bool isTracking() const { return m_tracking; }

Q_SIGNALS:
    // After every pointer move the readout handles: the reading pointed at, or 0 when the boxes
    // are to be empty (no reading there, or the pointer left the chart).
    void readoutChanged(int reading);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void hideReadout();
    // Brings m_page up to the shared state and returns the widget pixels that changed.
    QRect updatePageImage();

    const SharedState &m_state;
    ChartGeometry m_geometry;
    QImage m_frame;      // at the scale of the screen last painted on; null until first needed
    QImage m_page;       // m_frame with m_drawn painted on; null until first needed
    ChartPlot m_drawn{}; // the points m_page shows
    QWidget *m_drawingArea = nullptr;
    CursorLine *m_line = nullptr;
    std::span<const ReadoutBox> m_boxSpecs;
    QList<QLabel *> m_boxes;
    bool m_tracking = false;
};
