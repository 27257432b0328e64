// The reading log and the shared state: the newest page, append and clear, the capacity, and the
// per-frame rules of the running extremes and indicators.
#include "core/readingrules.h"
#include "core/sharedstate.h"

#include "testdata.h"

#include <QTest>

class ReadingLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale to C so that any locale-aware number text comes out the same on
    // every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void followNewestPage_data();
    void followNewestPage();
    void appendClearAndCapacity();
    void extremes();
    void indicators_data();
    void indicators();
};

void ReadingLogTest::followNewestPage_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("start");
    QTest::newRow("0") << 0 << 0 << 1;
    QTest::newRow("1") << 1 << 1 << 1;
    QTest::newRow("99") << 99 << 99 << 1;
    QTest::newRow("100") << 100 << 100 << 1;
    // The rows agree with pages of 100: 250 gives start (249 / 100) * 100 + 1 = 201 with 250 - 200
    // = 50 points, and 101 gives start 101 with one point.
    QTest::newRow("101") << 101 << 1 << 101;
    QTest::newRow("200") << 200 << 100 << 101;
    QTest::newRow("250") << 250 << 50 << 201;
    QTest::newRow("50000") << 50000 << 100 << 49901;
}
void ReadingLogTest::followNewestPage()
{
    QFETCH(int, count);
    SharedState s;
    s.DataCount = count;
    // Browsing and YRange get values other than their defaults so the checks below can show
    // FollowNewestPage leaves them as they are. It follows even while browsing; deciding whether
    // to follow is up to the caller.
    s.Browsing = true;
    s.YRange = 40;
    FollowNewestPage(s);
    QTEST(s.PagePoints, "points");
    QTEST(s.PageStart, "start");
    QCOMPARE(s.Browsing, true); // touches nothing else
    QCOMPARE(s.YRange, 40);
}
void ReadingLogTest::appendClearAndCapacity()
{
    SharedState s;
    QCOMPARE(s.DataCount, 0);
    QCOMPARE(s.PageStart, 1);
    QCOMPARE(s.YRange, 400);
    // The maximum starts at 50000, the same value that extremes() shows being read as unset.
    QCOMPARE(s.varmax, 50000.0);

    FillLog(s, 3);
    QCOMPARE(s.DataCount, 3);
    QCOMPARE(s.record(3).No, 3);
    s.Browsing = true;
    s.PageStart = 1;
    s.PagePoints = 3;
    // The state is set up as a browsing page of three points, so the checks after clearLog can
    // show which fields clearing resets and which it keeps.
    s.clearLog();
    QCOMPARE(s.DataCount, 0);
    QCOMPARE(s.Browsing, false);
    QCOMPARE(s.PagePoints, 3);                           // the page stays until the next follow
    QCOMPARE(s.record(2).DataText, QStringLiteral("2")); // old slots are left as they were

    // After a clear the next append reuses slot 1 with number 1. The backing vector keeps its
    // three slots rather than shrinking or growing.
    DataRecord *next = s.appendRecord();
    QVERIFY(next);
    QCOMPARE(next->No, 1);
    QCOMPARE(next, &s.record(1)); // overwrites slot 1
    QCOMPARE(s.DataRecords.size(), size_t(3));

    // 1 record after the clear plus MaxLogSize - 1 more fills the log exactly.
    FillLog(s, MaxLogSize - 1);
    QCOMPARE(s.DataCount, MaxLogSize);
    QVERIFY(s.isFull());
    // A full log accepts nothing: appendRecord gives nullptr and the count and the last record
    // stay.
    QCOMPARE(s.appendRecord(), nullptr);
    QCOMPARE(s.DataCount, MaxLogSize);
    QCOMPARE(s.record(MaxLogSize).No, MaxLogSize);
}
void ReadingLogTest::extremes()
{
    double mn = kUnsetExtreme, mx = kUnsetExtreme;
    auto step = [&](double v) -> QString {
        const ExtremesChange c = UpdateExtremes(mn, mx, v);
        // Encodes one step as two digits, minimum changed then maximum changed, so "01" means only
        // the maximum moved.
        return QString::number(int(c.minChanged)) + QString::number(int(c.maxChanged));
    };
    QCOMPARE(step(20), QStringLiteral("11")); // unset: both set
    QCOMPARE(step(20), QStringLiteral("00")); // equal changes nothing
    QCOMPARE(step(25), QStringLiteral("01"));
    QCOMPARE(step(-3), QStringLiteral("10"));
    QCOMPARE(mn, -3.0);
    QCOMPARE(mx, 25.0);
    QCOMPARE(step(50000), QStringLiteral("01")); // 50000 reads as unset afterwards
    // Once the maximum holds 50000 both extremes read as unset, so 7 sets both of them.
    QCOMPARE(step(7), QStringLiteral("11"));
    QCOMPARE(mn, 7.0);
    QCOMPARE(mx, 7.0);
}
void ReadingLogTest::indicators_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("visible"); // second max min avg
    // Each digit is one flag in the order second, max, min, avg: mode 0 with two inputs shows only
    // the second reading.
    QTest::newRow("0 two inputs") << 0 << false << QString("1000");
    QTest::newRow("0 single input") << 0 << true << QString("0000");
    QTest::newRow("1 single input") << 1 << true << QString("1100");
    QTest::newRow("2") << 2 << false << QString("1010");
    QTest::newRow("3 single input") << 3 << true << QString("1001");
}
void ReadingLogTest::indicators()
{
    QFETCH(int, mode);
    QFETCH(bool, single);
    const StatIndicators s = IndicatorsFor(mode, single);
    // Builds the four flags into one digit string so a row's whole expectation compares at once.
    QTEST(QString("%1%2%3%4").arg(s.second).arg(s.max).arg(s.min).arg(s.avg), "visible");
}

QTEST_GUILESS_MAIN(ReadingLogTest)
#include "tst_readinglog.moc"
