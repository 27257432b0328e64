#include "pressbutton.h"

#include <QMouseEvent>
#include <QPainter>

PressButton::PressButton(const QImage &raised, const QImage &pressed, bool border, QWidget *parent)
    : QWidget(parent), m_raised(raised), m_pressed(pressed), m_border(border)
{
    setCursor(Qt::PointingHandCursor);
    const int frame = m_border ? 2 : 0;
    setFixedSize(m_raised.width() + frame, m_raised.height() + frame);
}

void PressButton::setShowsPressed(bool pressed)
{
    if (pressed == m_showsPressed) return;
    m_showsPressed = pressed;
    update();
}

void PressButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int inset = m_border ? 1 : 0;
    if (m_border) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
    painter.drawImage(inset, inset, picture());
}

void PressButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) m_leftHeld = true;
    setShowsPressed(true);
    event->accept();
}

void PressButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The press grabbed the mouse, so the release arrives here even off the button; only a
    // release over it completes a click.
    setShowsPressed(false);
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const bool wasHeld = m_leftHeld;
    m_leftHeld = false;
    if (wasHeld && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}
