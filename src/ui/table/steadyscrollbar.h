// A scroll bar that paints again only when what it shows changes (a table that grows by one row
// a frame changes its range every frame, while the slider, long at its smallest, stays put),
// and paints on the thread that asks.
#pragma once

#include <QRect>

#include <optional>
#include <QScrollBar>

class SteadyScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look
    {
        QRect slider;
        bool enabled = false;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look look() const;
    // The strip that changes when only one end of the slider moved, if that is all that did.
    std::optional<QRect> movedEndStrip(const Look &before, const Look &after) const;

    Look m_painted; // as last painted
    bool m_hasPainted = false;
};
