#include "steadyscrollbar.h"

#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>

SteadyScrollBar::Look SteadyScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look now;
    now.slider =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    now.enabled = isEnabled() && minimum() != maximum();
    now.atMinimum = value() == minimum();
    now.atMaximum = value() == maximum();
    return now;
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    // A new range that leaves the slider and the arrows as they were needs no paint.
    if (change == SliderRangeChange && m_hasPainted && isVisible() && look() == m_painted) return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    m_painted = look();
    m_hasPainted = true;
    // The style fills the groove and the slider with gradients; a fill taller than about a
    // hundred lines is split across worker threads that must be woken and waited for, every
    // time the growing table moves the slider. Painted into pictures of fewer lines, a band at
    // a time, the same pixels come out on this thread (a clip would not do: the style sets its
    // own). A scroll bar under the mouse or held by it shows which part is hovered or
    // pressed, which only the base class knows: it paints that itself.
    if (underMouse() || mouseGrabber() == this || isSliderDown()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    constexpr int kBand = 64;
    const qreal ratio = devicePixelRatio();
    QImage band(QSize(width(), kBand) * ratio, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    QPainter painter(this);
    const QRect dirty = event->rect();
    for (int top = dirty.top(); top <= dirty.bottom(); top += kBand) {
        band.fill(Qt::transparent);
        {
            QPainter bandPainter(&band);
            bandPainter.translate(0, -top);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &bandPainter, this);
        }
        painter.drawImage(0, top, band);
    }
}
