/*
 * Shows one of two pictures and turns a left press followed by a left release inside the widget
 * into clicked. Any mouse press shows the pressed picture until the next release, while only a
 * left press arms the click, in m_leftHeld.
 */
#include "graphimagebutton.h"

#include <QMouseEvent>
#include <QPainter>

GraphImageButton::GraphImageButton(const QPixmap &raised, const QPixmap &pressed, bool border,
                                   QWidget *parent)
    : QWidget(parent), m_raised(raised), m_pressed(pressed), m_border(border)
{
    setCursor(Qt::PointingHandCursor);
    // The frame adds one pixel on each side, so a 40 x 20 picture makes a 42 x 22 button.
    const int frame = m_border ? 2 : 0;
    setFixedSize(m_raised.width() + frame, m_raised.height() + frame);
}

void GraphImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int inset = m_border ? 1 : 0;
    if (m_border) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
    painter.drawPixmap(inset, inset, m_showsPressed ? m_pressed : m_raised);
}

void GraphImageButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) m_leftHeld = true;
    m_showsPressed = true;
    update();
    event->accept();
}

void GraphImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_showsPressed = false;
    update();
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const bool wasHeld = m_leftHeld;
    m_leftHeld = false;
    // Qt keeps sending mouse events to the widget that took the press, so a release off the button
    // still arrives here and is tested against rect().
    if (wasHeld && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}
