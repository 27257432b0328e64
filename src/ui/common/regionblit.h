// Copies a stored picture into the parts of a widget a paint event asks for.
#pragma once

#include <cstring>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <type_traits>

// A paint region of several rectangles (a label changed beside a chart) makes the raster engine
// blend the picture span by span, and past about a hundred lines it hands the spans to worker
// threads and waits for them: a wake-up of two threads for every frame shown. Clipped to one
// rectangle at a time the same pixels are copied line by line on this thread.
template <typename Picture> // QImage or QPixmap
void BlitRegion(QPainter &painter, const QRegion &region, const Picture &picture)
{
    for (const QRect &rect : region) {
        painter.setClipRect(rect);
        if constexpr (std::is_same_v<Picture, QPixmap>)
            painter.drawPixmap(0, 0, picture);
        else
            painter.drawImage(0, 0, picture);
    }
    painter.setClipping(false);
}

// Copies one rectangle of pixels between two images of the same format and size, exactly.
inline void CopyPixels(const QImage &from, const QRect &rect, QImage &to)
{
    const QRect inside = rect & from.rect() & to.rect();
    if (inside.isEmpty()) return;
    Q_ASSERT(from.format() == to.format() && from.depth() % 8 == 0);
    const int bytesPerPixel = from.depth() / 8;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(to.scanLine(y) + inside.left() * bytesPerPixel,
                    from.constScanLine(y) + inside.left() * bytesPerPixel,
                    std::size_t(inside.width()) * bytesPerPixel);
}
