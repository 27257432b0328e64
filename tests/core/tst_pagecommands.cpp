// The page commands both chart windows share: every edge case of the two navigation tables as
// one table of state before, command, state after and whether anything is to be redrawn.
#include "core/pagecommands.h"
#include "core/sharedstate.h"

#include <QTest>

Q_DECLARE_METATYPE(PageCommand)

namespace {

struct Page
{
    int start;
    int points;
    bool browsing;
};

// Builds the state from startup defaults and appends dataCount records so DataCount is right. It
// then sets the page fields last, so the command sees exactly the case's page whatever appending
// did to them.
SharedState StateWith(int dataCount, Page page)
{
    SharedState s;
    ResetToStartupDefaults(s);
    for (int i = 0; i < dataCount; ++i)
        s.appendRecord();
    s.PageStart = page.start;
    s.PagePoints = page.points;
    s.Browsing = page.browsing;
    return s;
}

} // namespace

class TestPageCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commands_data();
    void commands();
    void browsingPageStaysWhileReadingsArrive();
};

void TestPageCommands::commands_data()
{
    QTest::addColumn<int>("dataCount");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("browsing");
    QTest::addColumn<PageCommand>("command");
    QTest::addColumn<bool>("ran");
    QTest::addColumn<int>("startAfter");
    QTest::addColumn<int>("pointsAfter");
    QTest::addColumn<bool>("browsingAfter");

    using enum PageCommand;
    // Streams the values in the order of the addColumn calls above. Changing either order alone
    // would make QFETCH read the wrong column.
    auto row = [](const char *name, int count, Page before, PageCommand command, bool ran,
                  Page after) {
        QTest::newRow(name) << count << before.start << before.points << before.browsing << command
                            << ran << after.start << after.points << after.browsing;
    };
    // Start 1 with no points is the page FollowNewestPage gives for an empty log. Every command on
    // it leaves it and reports false.
    const Page empty{1, 0, false};
    row("empty: first", 0, empty, FirstPage, false, empty);
    row("empty: previous", 0, empty, PreviousPage, false, empty);
    row("empty: newest", 0, empty, NewestPage, false, empty);
    row("empty: next", 0, empty, NextPage, false, empty);

    // A single page holds all 100 readings, so first, next and previous have nowhere to go. Newest
    // still reports true although the page comes out unchanged.
    const Page one{1, 100, false};
    row("100: first", 100, one, FirstPage, false, one);
    row("100: next", 100, one, NextPage, false, one);
    row("100: previous", 100, one, PreviousPage, false, one);
    row("100: newest", 100, one, NewestPage, true, one);

    // With 101 readings the newest page starts at 101 with one point. First moves back to the full
    // page 1..100 and turns browsing on.
    row("101 newest: first", 101, {101, 1, false}, FirstPage, true, {1, 100, true});
    row("101 on page 1: next", 101, {1, 100, true}, NextPage, true, {101, 1, false});

    // With 250 readings the pages start at 1, 101 and 201, and the last one holds 250 - 200 = 50
    // points. Previous from the newest page lands on a full page and browses; next onto page 201
    // stops browsing.
    row("250 newest: previous", 250, {201, 50, false}, PreviousPage, true, {101, 100, true});
    row("250 on 101: previous", 250, {101, 100, true}, PreviousPage, true, {1, 100, true});
    row("250 on 1: previous", 250, {1, 100, true}, PreviousPage, false, {1, 100, true});
    row("250 on 1: next", 250, {1, 100, true}, NextPage, true, {101, 100, true});
    row("250 on 101: next", 250, {101, 100, true}, NextPage, true, {201, 50, false});
    row("250 newest: next", 250, {201, 50, false}, NextPage, false, {201, 50, false});
    row("250 on 101: newest", 250, {101, 100, true}, NewestPage, true, {201, 50, false});

    // The newest page of 201 readings holds only reading 201, so next gives start 201 with one
    // point and ends browsing.
    row("201 on 101: next", 201, {101, 100, true}, NextPage, true, {201, 1, false});
    // 200 readings fill exactly two pages, so newest is 101..200 and not an empty page at 201.
    row("200: newest", 200, {1, 100, true}, NewestPage, true, {101, 100, false});
    row("99: newest", 99, {1, 99, false}, NewestPage, true, {1, 99, false});
    // With 160 readings the newest page is 101..160: start 101, 160 - 100 = 60 points.
    row("160 on 1: newest", 160, {1, 100, true}, NewestPage, true, {101, 60, false});
    row("50000: first", 50000, {49901, 100, false}, FirstPage, true, {1, 100, true});
    row("50000 on 49801: next", 50000, {49801, 100, true}, NextPage, true, {49901, 100, false});

    // Cleared log: the page still names the old readings, but nothing pages.
    row("cleared: previous", 0, {201, 50, false}, PreviousPage, false, {201, 50, false});
    row("cleared: next", 0, {1, 100, false}, NextPage, false, {1, 100, false});
    row("cleared: first", 0, {201, 50, false}, FirstPage, false, {201, 50, false});
}

void TestPageCommands::commands()
{
    QFETCH(int, dataCount);
    QFETCH(int, start);
    QFETCH(int, points);
    QFETCH(bool, browsing);
    QFETCH(PageCommand, command);
    QFETCH(bool, ran);
    QFETCH(int, startAfter);
    QFETCH(int, pointsAfter);
    QFETCH(bool, browsingAfter);

    SharedState s = StateWith(dataCount, {start, points, browsing});
    QCOMPARE(RunPageCommand(s, command), ran);
    QCOMPARE(s.PageStart, startAfter);
    QCOMPARE(s.PagePoints, pointsAfter);
    QCOMPARE(s.Browsing, browsingAfter);
    // No command changes the number of readings.
    QCOMPARE(s.DataCount, dataCount);
    // For every row the page's point count stays within 0..kPageSize.
    QVERIFY(s.PagePoints >= 0 && s.PagePoints <= kPageSize);
}

void TestPageCommands::browsingPageStaysWhileReadingsArrive()
{
    // Browsing page 1 while readings 151..160 arrive: the page stays; newest then shows 101..160.
    SharedState s = StateWith(150, {101, 50, false});
    // Starts on the newest page 101..150. FirstPage must both report a change and switch to
    // browsing page 1.
    QVERIFY(RunPageCommand(s, PageCommand::FirstPage));
    for (int i = 0; i < 10; ++i) {
        s.appendRecord();
        // Does what the receive path does: it follows only when not browsing. FirstPage set
        // Browsing, so FollowNewestPage never runs here and the page stays 1..100.
        if (!s.Browsing) FollowNewestPage(s);
    }
    QCOMPARE(s.PageStart, 1);
    QCOMPARE(s.PagePoints, 100);
    // From 160 readings, newest gives 101..160 (60 points) and leaves browsing.
    QVERIFY(RunPageCommand(s, PageCommand::NewestPage));
    QCOMPARE(s.PageStart, 101);
    QCOMPARE(s.PagePoints, 60);
    QVERIFY(!s.Browsing);
}

QTEST_GUILESS_MAIN(TestPageCommands)
#include "tst_pagecommands.moc"
