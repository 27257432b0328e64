#include "commandmenu.h"

#include <QAction>
#include <QWidget>

CommandMenu::CommandMenu(QObject *parent) : QObject(parent)
{
    m_menu.setObjectName(QStringLiteral("commandMenu"));
}

QAction *CommandMenu::add(const QString &text, const QKeySequence &shortcut)
{
    QAction *action = m_menu.addAction(text);
    action->setShortcut(shortcut);
    // The menu is mostly met as a right-click menu, where Qt would hide the keys it teaches.
    action->setShortcutVisibleInContextMenu(true);
    // A hidden menu's entries take no keys: each window carries them too.
    action->setShortcutContext(Qt::WindowShortcut);
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        if (window) window->addAction(action);
    return action;
}

void CommandMenu::addSeparator()
{
    m_menu.addSeparator();
}

void CommandMenu::attachTo(QWidget *window)
{
    m_windows.append(window);
    window->addActions(m_menu.actions());
}
