// The commands that the windows' own buttons do not carry: one menu, shown by the table's menu
// button and on a right-click of the table or the graph. Each entry's shortcut works in every
// window the menu is attached to.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

class CommandMenu : public QObject
{
    Q_OBJECT

public:
    explicit CommandMenu(QObject *parent = nullptr);

    QMenu *menu() { return &m_menu; }

    // An entry at the end of the menu; connect to its triggered() signal.
    QAction *add(const QString &text, const QKeySequence &shortcut = {});
    void addSeparator();

    // Makes every entry's shortcut, present and future, work while this window is active.
    void attachTo(QWidget *window);

private:
    QMenu m_menu;
    QList<QPointer<QWidget>> m_windows;
};
