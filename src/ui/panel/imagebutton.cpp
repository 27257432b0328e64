/*
 * A fixed-size button that paints a picture got from a callback inside a one-pixel black frame.
 * Pressing shows the pressed picture and releasing shows the released one. clicked is emitted only
 * when a left press is followed by a left release over the button.
 */
#include "imagebutton.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kImageButtonSize = 42;
}

ImageButton::ImageButton(std::function<QImage(int)> pictures, int startPicture, int pressedPicture,
                         int releasedPicture, QWidget *parent)
    : QWidget(parent), m_pictures(std::move(pictures)), m_pressedPicture(pressedPicture),
      m_releasedPicture(releasedPicture)
{
    setFixedSize(kImageButtonSize, kImageButtonSize);
    setCursor(Qt::PointingHandCursor);
    setPicture(startPicture);
}

void ImageButton::setPicture(int picture)
{
    // The image is rebuilt only when the index changes.
    if (picture == m_picture) return;
    m_picture = picture;
    m_image = m_pictures(picture);
    update();
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, kImageButtonSize - 1, kImageButtonSize - 1);
    // The 40 x 40 picture sits just inside the frame, which takes the outer pixel of the 42 x 42
    // widget.
    painter.drawImage(1, 1, m_image);
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) m_leftPressed = true;
    // Any mouse button shows the pressed picture, but only the left one arms a click.
    setPicture(m_pressedPicture);
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The press grabbed the mouse, so the release arrives here even off the button; only a
    // release over it completes a click.
    setPicture(m_releasedPicture);
    if (event->button() != Qt::LeftButton) return;
    const bool click = m_leftPressed && rect().contains(event->position().toPoint());
    m_leftPressed = false;
    if (click) Q_EMIT clicked();
}
