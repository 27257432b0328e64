// The graph window's plot: a bordered picture whose drawing area shows the current page of
// the shared log, drawn anew from the shared state on every paint request.
#pragma once

#include "core/chartmath.h"
#include "core/sharedstate.h"

#include <QWidget>

class GraphPlot : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBorder = 1;

    explicit GraphPlot(SharedState &state, QWidget *parent = nullptr);

    // The drawing area (inside the border): holds the cursor readout, which is clipped to it
    // and lets mouse input pass through to the plot.
    QWidget *drawingArea() const { return m_drawingArea; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SharedState &m_state;
    QWidget *m_drawingArea = nullptr;
};
