// The further commands' menu: reached from the table's menu button, a right-click of the table
// or the graph, and by shortcut from either window.
#include "appfixture.h"

#include "app/commandmenu.h"
#include "ui/graph/graphform.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

// Each slot builds its own AppFixture and starts it, so the two checks share no program state.
class CommandMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reachedFromTableAndGraph();
    void shortcutWorksInEitherWindow();
};

void CommandMenuTest::reachedFromTableAndGraph()
{
    AppFixture f;
    f.start();
    CommandMenu &commands = *f.app->commandMenu();
    commands.add(QStringLiteral("Entry"));
    QMenu *menu = commands.menu();

    // After the tool bar's last button and before the count's caption, not over either.
    QToolButton *button = f.table().menuButton();
    QVERIFY(button->isVisibleTo(&f.table()));
    // The last tool bar button's geometry is relative to its own parent, so it is shifted by that
    // parent's position into the coordinates where the menu button's geometry is compared with it.
    const QRect lastTool = f.table().toolbarButtons().last()->geometry().translated(
        f.table().toolbarButtons().last()->parentWidget()->pos());
    QVERIFY(button->geometry().left() > lastTool.right());
    QVERIFY(!button->geometry().intersects(f.table().findChild<QLabel *>("Label3")->geometry()));
    // The button must carry the very QMenu that commands.menu() returns, so entries added to the
    // command menu show up behind the button.
    QCOMPARE(button->menu(), menu);

    // Sends a mouse context-menu event at (20, 20) of the target, waits up to two seconds for the
    // menu to become visible, and reports whether it did.
    auto popsUpOnRightClick = [menu](QWidget *target) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20),
                                target->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(target, &click);
        const bool shown = QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000);
        // Hidden again before returning, so the graph's check cannot pass on a menu still open
        // from the table's click.
        menu->hide();
        return shown;
    };
    QVERIFY(popsUpOnRightClick(f.table().table()->viewport()));
    // The graph picture exists only once the graph window is opened, hence the open and the null
    // check before the second click.
    f.app->openGraphWindow();
    QVERIFY(f.app->graphForm());
    QVERIFY(popsUpOnRightClick(f.app->graphForm()->Picture1()));
}

void CommandMenuTest::shortcutWorksInEitherWindow()
{
    AppFixture f;
    f.start();
    // Made before the graph window exists and after: both reach it.
    QAction *early = f.app->commandMenu()->add(QStringLiteral("Early"), QKeySequence("Ctrl+E"));
    f.app->openGraphWindow();
    QAction *late = f.app->commandMenu()->add(QStringLiteral("Late"), QKeySequence("Ctrl+L"));
    QSignalSpy earlyFired(early, &QAction::triggered);
    QSignalSpy lateFired(late, &QAction::triggered);

    // The casts give the braced list a single element type, since the two forms are different
    // classes.
    for (QWidget *window :
         {static_cast<QWidget *>(f.app->mainForm()), static_cast<QWidget *>(f.app->graphForm())}) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Counting from a per-window baseline shows that each window fired both shortcuts itself;
        // the totals of 2 below then mean once per window.
        const int before = earlyFired.count() + lateFired.count();
        QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(earlyFired.count() + lateFired.count(), before + 2);
    }
    QCOMPARE(earlyFired.count(), 2);
    QCOMPARE(lateFired.count(), 2);
}

QTEST_MAIN(CommandMenuTest)
#include "tst_commandmenu.moc"
