#include "clipawareframestyle.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Room around the frame's rectangle for antialiasing that spills past it.
constexpr int kSpill = 4;
constexpr qsizetype kMostKnown = 16;

} // namespace

ClipAwareFrameStyle::ClipAwareFrameStyle(QStyle *base) : QProxyStyle(base) {}

ClipAwareFrameStyle *ClipAwareFrameStyle::forApplicationStyle(QObject *parent)
{
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    if (!base) return nullptr;
    auto *style = new ClipAwareFrameStyle(base);
    style->setParent(parent);
    return style;
}

void ClipAwareFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                        QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameLineEdit && option && painter && painter->paintEngine()) {
        // A widget's repaint region is the paint engine's system clip, in device pixels; with
        // a plain whole-pixel offset to them the frame's pixels can be compared directly.
        const QRegion repainted = painter->paintEngine()->systemClip();
        const QTransform toDevice = painter->deviceTransform();
        const QPoint offset(qRound(toDevice.dx()), qRound(toDevice.dy()));
        if (!repainted.isEmpty() && toDevice.type() <= QTransform::TxTranslate &&
            offset == toDevice.map(QPointF(0, 0))) {
            const std::optional<QRegion> frame = framePixels(option, widget);
            if (frame &&
                !repainted.intersects(frame->translated(option->rect.topLeft() + offset))) {
                ++m_spared;
                return;
            }
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

std::optional<QRegion> ClipAwareFrameStyle::framePixels(const QStyleOption *option,
                                                        const QWidget *widget) const
{
    const auto *frameOption = qstyleoption_cast<const QStyleOptionFrame *>(option);
    const int lineWidth = frameOption ? frameOption->lineWidth : -1;
    const QSize size = option->rect.size();
    const int state = int(option->state);
    const int direction = int(option->direction);
    const qint64 palette = option->palette.cacheKey();
    for (const Known &known : std::as_const(m_known))
        if (known.size == size && known.state == state && known.lineWidth == lineWidth &&
            known.direction == direction && known.palette == palette)
            return known.pixels;

    // The frame alone on nothing: every pixel it touches gets some alpha.
    QImage alone(size + QSize(2 * kSpill, 2 * kSpill), QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::transparent);
    {
        QPainter painter(&alone);
        // The option as it came, moved into the image; options have no virtual destructor, so
        // each kind is copied as itself.
        const QRect moved(QPoint(kSpill, kSpill), size);
        if (frameOption) {
            QStyleOptionFrame copy(*frameOption);
            copy.rect = moved;
            QProxyStyle::drawPrimitive(PE_FrameLineEdit, &copy, &painter, widget);
        } else {
            QStyleOption copy(*option);
            copy.rect = moved;
            QProxyStyle::drawPrimitive(PE_FrameLineEdit, &copy, &painter, widget);
        }
    }
    QRegion pixels;
    for (int y = 0; y < alone.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(alone.constScanLine(y));
        for (int x = 0; x < alone.width();) {
            if (qAlpha(line[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < alone.width() && qAlpha(line[x]) != 0)
                ++x;
            pixels += QRect(start - kSpill, y - kSpill, x - start, 1);
        }
    }
    // A frame that reaches the edge of the room may spill further still.
    const QRect inner(-kSpill + 1, -kSpill + 1, alone.width() - 2, alone.height() - 2);
    std::optional<QRegion> found;
    if (pixels.isEmpty() || inner.contains(pixels.boundingRect())) found = pixels;
    if (m_known.size() >= kMostKnown) m_known.removeFirst();
    m_known.append({size, state, lineWidth, direction, palette, found});
    return found;
}
