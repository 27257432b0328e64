// The plot's cursor line: a vertical dotted blue line one pixel wide, drawn above the plot.
#pragma once

#include <QWidget>

class GraphCursorLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLength = 496;

    explicit GraphCursorLine(QWidget *parent = nullptr);

    // Both ends of the line at x; its y extent stays 0 to the full length.
    void moveToX(int x) { move(x, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
