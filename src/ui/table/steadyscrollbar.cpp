#include "steadyscrollbar.h"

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
    QScrollBar::paintEvent(event);
}
