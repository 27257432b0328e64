// A chart's cursor line: vertical, dotted (every other pixel, so the chart shows through the
// gaps) and one pixel wide, standing above the chart drawing.
#pragma once

#include <QColor>
#include <QWidget>

class CursorLine : public QWidget
{
    Q_OBJECT
public:
    CursorLine(const QColor &colour, int length, QWidget *parent = nullptr);

    // Both ends of the line at x; its y extent stays 0 to its length.
    void moveToX(int x) { move(x, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};
