// A style that leaves a line edit's frame undrawn when the repaint reaches none of the pixels the
// frame covers. A value box rewritten with every reading repaints only its text, and stroking the
// rounded frame around it for nothing was most of that repaint. Everything else, and every frame
// that is to be seen, is the base style's own drawing.
#pragma once

#include <QList>
#include <QProxyStyle>
#include <QRegion>
#include <QSize>

#include <optional>

class ClipAwareFrameStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Takes the base style over, as QProxyStyle does.
    explicit ClipAwareFrameStyle(QStyle *base);

    // A proxy of the application's own style, owned by parent; null when that style cannot be
    // made again by name (the widget then keeps the application's style).
    static ClipAwareFrameStyle *forApplicationStyle(QObject *parent);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // How many frames were left undrawn.
    int framesSpared() const { return m_spared; }

private:
    // The pixels the base style's frame touches, relative to the option's rectangle; null when
    // it reaches further than could be looked at.
    std::optional<QRegion> framePixels(const QStyleOption *option, const QWidget *widget) const;

    struct Known
    {
        QSize size;
        int state = 0;
        int lineWidth = 0;
        int direction = 0;
        qint64 palette = 0;
        std::optional<QRegion> pixels;
    };
    mutable QList<Known> m_known;
    mutable int m_spared = 0;
};
