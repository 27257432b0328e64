#include "pagebutton.h"

#include "ui/common/buttonartwork.h"

#include <QMouseEvent>
#include <QPainter>

PageButton::PageButton(int normalFace, QWidget *parent) : QWidget(parent), m_normalFace(normalFace)
{
    setFixedSize(kPageButtonWidth, kPageButtonHeight);
    setMouseTracking(true); // moves without a button held must be reported too
    setCursor(Qt::PointingHandCursor);
    setFace(m_normalFace);
}

void PageButton::setFace(int face)
{
    if (face == m_face && !m_image.isNull()) return;
    m_face = face;
    m_image = PageButtonFace(face);
    update();
}

void PageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

void PageButton::mouseMoveEvent(QMouseEvent *event)
{
    // Holding the mouse makes the move that leaves the button reach it, however fast the
    // pointer goes; the edges themselves still count as inside.
    if (mouseGrabber() != this) grabMouse();
    const QPointF p = event->position();
    if (p.x() >= 0 && p.x() <= kPageButtonWidth && p.y() >= 0 && p.y() <= kPageButtonHeight) {
        setFace(m_normalFace + 5);
    } else {
        setFace(m_normalFace);
        releaseMouse();
    }
}

void PageButton::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
}

void PageButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) Q_EMIT clicked();
}
