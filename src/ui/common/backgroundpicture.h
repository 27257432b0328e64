// A panel's background kept as a picture, made only once the panel has been painted: the first
// paint draws the artwork straight onto the window. A picture the size of a panel is hundreds of
// memory pages touched for the first time, and those held the window's first frame up; every
// later paint copies the picture, which costs less than drawing the artwork again.
#pragma once

#include <functional>
#include <QImage>

class QPainter;
class QWidget;

class BackgroundPicture
{
public:
    using Artwork = std::function<void(QPainter &)>;

    // artwork paints the whole background of panel, from its top left corner.
    BackgroundPicture(QWidget &panel, Artwork artwork);

    // Paints the background (the painter's clip decides where).
    void paint(QPainter &painter);

    bool isPicture() const { return !m_picture.isNull(); }

private:
    void makePicture();

    QWidget &m_panel;
    Artwork m_artwork;
    QImage m_picture;
    bool m_pictureAsked = false;
};
