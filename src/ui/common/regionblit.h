// Copies pixels between two stored pictures of a widget.
#pragma once

#include <cstring>
#include <QImage>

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
