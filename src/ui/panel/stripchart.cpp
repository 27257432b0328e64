/*
 * Provides a bordered chart widget. Its paintEvent fills the background, draws a one-pixel black
 * frame, then shifts and clips the painter into the inner area and passes it to PaintChart with
 * the shared state. The widget also owns a dotted vertical line at x 272 of the chart and a white
 * "0000" readout box. Both are transparent to mouse events, so the pointer reaches the chart
 * beneath them.
 */
#include "stripchart.h"

#include "core/chartmath.h"
#include "core/sharedstate.h"
#include "ui/common/chartpainter.h"
#include "ui/common/labeltable.h"

#include <QPainter>

namespace {

// A one-pixel vertical dotted line in dark blue: every other pixel, as the chart's own dotted
// lines are drawn, so the chart shows through the gaps.
class DottedLine : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QColor(0, 0, 192));
        // Points fall on every even row from 0; a height of 5, for example, gives rows 0, 2 and 4.
        for (int y = 0; y < height(); y += 2)
            painter.drawPoint(0, y);
    }
};

} // namespace

StripChart::StripChart(SharedState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedSize(kOuterWidth, kOuterHeight);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_line = new DottedLine(this);
    m_line->setObjectName(QStringLiteral("Line1"));
    // The line starts hidden, and no code in this file shows it.
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_line->setGeometry(kBorder + 272, kBorder, 1, kStripChartGeometry.height);
    m_line->hide();

    m_box = MakeLabel(this, LabelSpec{"Label12",
                                      kBorder + 32,
                                      kBorder + 96,
                                      155,
                                      26,
                                      "0000",
                                      {"MS Sans Serif", 13.5},
                                      QColor(Qt::black),
                                      Qt::AlignLeft | Qt::AlignVCenter,
                                      false,
                                      QColor(Qt::white),
                                      false,
                                      true});
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The fixed size keeps the box at 155 x 26 whatever text it holds.
    m_box->setFixedSize(155, 26);
}

void StripChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), QColor(kChartBackground));
    // A width-0 pen draws one-pixel lines. Drawing the rectangle to width - 1 and height - 1 keeps
    // the frame inside the widget.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, kOuterWidth - 1, kOuterHeight - 1);

    painter.translate(kBorder, kBorder);
    // The clip is set after the translation, so it is in chart coordinates: PaintChart draws from
    // 0, 0 and cannot cover the frame.
    painter.setClipRect(0, 0, kStripChartGeometry.width, kStripChartGeometry.height);
    PaintChart(painter, m_state, kStripChartGeometry);
}
