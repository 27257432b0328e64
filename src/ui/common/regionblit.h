// Copies a stored picture into the parts of a widget a paint event asks for.
#pragma once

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
