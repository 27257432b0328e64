#include "pressbutton.h"

#include <QMouseEvent>
#include <QPainter>

PressButton::PressButton(QWidget *parent) : QAbstractButton(parent)
{
    // Clicked with the mouse, or pressed through the accessibility interface.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void PressButton::setPictures(const QImage &raised, const QImage &pressed)
{
    m_raised = raised;
    m_pressed = pressed;
    update();
}

void PressButton::setPicture(const QPixmap &picture)
{
    const QImage image = picture.toImage();
    setPictures(image, image);
}

void PressButton::setLitPicture(const QImage &lit)
{
    m_litPicture = lit;
    setMouseTracking(!lit.isNull()); // moves without a button held must be reported too
}

void PressButton::setFramed(bool framed)
{
    m_framed = framed;
    update();
}

const QImage &PressButton::picture() const
{
    if (m_showsPressed && !m_pressed.isNull()) return m_pressed;
    if (m_lit) return m_litPicture;
    return m_raised;
}

QSize PressButton::sizeHint() const
{
    if (m_raised.isNull()) return {16, 16};
    return m_raised.size() + QSize(2 * frameWidth(), 2 * frameWidth());
}

void PressButton::setShowsPressed(bool pressed)
{
    if (pressed == m_showsPressed) return;
    m_showsPressed = pressed;
    update();
}

void PressButton::setLit(bool lit)
{
    if (lit == m_lit) return;
    m_lit = lit;
    update();
}

void PressButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_framed) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
    painter.drawImage(frameWidth(), frameWidth(), picture());
}

void PressButton::mousePressEvent(QMouseEvent *event)
{
    m_leftHeld = event->button() == Qt::LeftButton;
    setShowsPressed(true);
    event->accept();
}

void PressButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The press grabbed the mouse, so the release arrives here even off the button; only a
    // release over it completes a click.
    event->accept();
    if (event->buttons() == Qt::NoButton) setShowsPressed(false);
    if (event->button() != Qt::LeftButton) return;
    const bool wasHeld = m_leftHeld;
    m_leftHeld = false;
    setShowsPressed(false);
    if (wasHeld && rect().contains(event->position().toPoint())) click();
}

void PressButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_litPicture.isNull()) return;
    // Holding the mouse makes the move that leaves the button reach it, however fast the
    // pointer goes.
    if (mouseGrabber() != this) grabMouse();
    const QPointF p = event->position();
    const bool over = p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
    setLit(over);
    if (!over) releaseMouse();
}
