// Counts the paints of a widget, for tests that check what is redrawn and what is not.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

// Posted update requests are flushed before counting, so a redraw that was asked for has
// happened and one that was not has not.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return m_paints;
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) ++m_paints;
        return false;
    }

private:
    int m_paints = 0;
};
