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

WindowPlace::WindowPlace(Settings &settings, const QString &name, QWidget *window, Sizing sizing)
    : QObject(window), m_settings(settings), m_name(name), m_window(window), m_sizing(sizing)
{
    window->installEventFilter(this);
}

bool WindowPlace::restore()
{
    if (m_sizing == Sizing::Resizable) {
        if (const std::optional<QSize> size = m_settings.windowSize(m_name)) {
            QSize largest;
            for (const QRect &area : ScreenAreas())
                largest = largest.expandedTo(area.size());
            m_window->resize(size->boundedTo(largest).expandedTo(m_window->minimumSizeHint()));
        }
    }
    const std::optional<QRect> frame = m_settings.windowFrame(m_name);
    if (!frame) return false;
    // What the window was with its frame the last time it was shown still holds (a resizable
    // one was given that size above). The place must show all of it on one screen.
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
    if (m_sizing == Sizing::Resizable) m_settings.setWindowSize(m_name, m_window->size());
}

bool WindowPlace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) remember();
    return QObject::eventFilter(watched, event);
}
