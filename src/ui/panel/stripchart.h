// The live panel's trend strip chart: a bordered 407 x 247 drawing area that paints the grid
// and the current page from the shared state on every repaint.
#pragma once

#include <QWidget>

struct SharedState;
class QLabel;

class StripChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kOuterWidth = 409;
    static constexpr int kOuterHeight = 249;
    static constexpr int kBorder = 1; // drawing-area (x, y) is widget (x + 1, y + 1)

    explicit StripChart(SharedState &state, QWidget *parent = nullptr);

    // The cursor readout's line and box, hidden until the pointer tracks the chart.
    QWidget *cursorLine() const { return m_line; }
    QLabel *cursorBox() const { return m_box; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SharedState &m_state;
    QWidget *m_line = nullptr;
    QLabel *m_box = nullptr;
};
