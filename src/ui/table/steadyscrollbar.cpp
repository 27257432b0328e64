#include "steadyscrollbar.h"

#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <utility>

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

std::optional<QRect> SteadyScrollBar::movedEndStrip(const Look &before, const Look &after) const
{
    if (before.enabled != after.enabled || before.atMinimum != after.atMinimum ||
        before.atMaximum != after.atMaximum)
        return std::nullopt;
    // Along the bar and across it, whatever the orientation.
    const bool vertical = orientation() == Qt::Vertical;
    const auto start = [vertical](const QRect &r) { return vertical ? r.top() : r.left(); };
    const auto end = [vertical](const QRect &r) { return vertical ? r.bottom() : r.right(); };
    const auto across = [vertical](const QRect &r) {
        return vertical ? std::pair(r.left(), r.width()) : std::pair(r.top(), r.height());
    };
    if (across(before.slider) != across(after.slider)) return std::nullopt;
    int from = 0;
    int to = 0;
    if (start(before.slider) == start(after.slider)) {
        from = std::min(end(before.slider), end(after.slider));
        to = std::max(end(before.slider), end(after.slider));
    } else if (end(before.slider) == end(after.slider)) {
        from = std::min(start(before.slider), start(after.slider));
        to = std::max(start(before.slider), start(after.slider));
    } else {
        return std::nullopt;
    }
    // The style draws the slider's edge lines a pixel or two inside and outside its rect.
    constexpr int kEdge = 4;
    from -= kEdge;
    to += kEdge;
    return vertical ? QRect(0, from, width(), to - from + 1)
                    : QRect(from, 0, to - from + 1, height());
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    if (change != SliderRangeChange || !m_hasPainted || !isVisible()) {
        QScrollBar::sliderChange(change);
        return;
    }
    // A new range that leaves the slider and the arrows as they were needs no paint; one that
    // only moves an end of the slider (a log growing at the top shortens it) needs that strip.
    const Look now = look();
    if (now == m_painted) return;
    if (const std::optional<QRect> strip = movedEndStrip(m_painted, now)) {
        update(*strip);
        return;
    }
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
