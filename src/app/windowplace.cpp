#include "windowplace.h"

#include "core/settings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QList<QRect> ScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

WindowPlace::WindowPlace(Settings &settings, const QString &name, QWidget *window)
    : QObject(window), m_settings(settings), m_name(name), m_window(window)
{
    window->installEventFilter(this);
}

bool WindowPlace::restore()
{
    const std::optional<QRect> frame = m_settings.windowFrame(m_name);
    if (!frame) return false;
    // The window's size is fixed; what it was with its frame the last time it was shown still
    // holds. The place must show all of it on one screen.
    const QSize size = frame->size().expandedTo(m_window->frameGeometry().size());
    if (!FitsOnScreens(QRect(frame->topLeft(), size), ScreenAreas())) return false;
    m_window->move(frame->topLeft());
    return true;
}

void WindowPlace::remember()
{
    // Only a place the user could see: a minimized window tells none worth keeping.
    if (!m_window->isVisible() || m_window->isMinimized()) return;
    m_settings.setWindowFrame(m_name, m_window->frameGeometry());
}

bool WindowPlace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) remember();
    return QObject::eventFilter(watched, event);
}
