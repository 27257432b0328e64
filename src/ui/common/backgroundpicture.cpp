/*
 * Paints the artwork straight onto the panel until a picture exists. On the first paint it queues
 * a single makePicture, which renders the artwork into an image; later paints copy that image.
 */
#include "backgroundpicture.h"

#include <QPainter>
#include <QWidget>

BackgroundPicture::BackgroundPicture(QWidget &panel, Artwork artwork)
    : m_panel(panel), m_artwork(std::move(artwork))
{
}

void BackgroundPicture::paint(QPainter &painter)
{
    if (isPicture()) {
        painter.drawImage(0, 0, m_picture);
        return;
    }
    painter.save();
    m_artwork(painter);
    painter.restore();
    if (m_pictureAsked) return;
    m_pictureAsked = true;
    // After this frame has reached the screen; dropped with the panel.
    QMetaObject::invokeMethod(
        &m_panel, [this] { makePicture(); }, Qt::QueuedConnection);
}

void BackgroundPicture::makePicture()
{
    // The image takes the panel's size at that moment; nothing here makes it again after a resize.
    QImage picture(m_panel.size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    m_artwork(painter);
    painter.end();
    m_picture = std::move(picture);
}
