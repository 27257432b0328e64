// The line that says what a page of the graph holds: its types and units in order, its time
// span (on one date or two, or only the texts an older file gave), and what it lacks.
#include "core/pagecaption.h"
#include "core/texts.h"

#include <QTest>

namespace {

// 30 seconds before midnight at UTC+1, so a reading 40 seconds later falls on the next date (14
// Dec 2026 00:00:10) and the caption must show both dates.
const QDateTime kAt(QDate(2026, 12, 13), QTime(23, 59, 30), Qt::OffsetFromUTC, 3600);

// One reading of a case: its type and unit texts, its arrival in seconds after kAt, and the time
// text as an older file wrote it, empty by default.
struct Reading
{
    const char *type;
    const char *unit;
    int second; // after kAt; -1: no time
    const char *timeText = "";
};

} // namespace

class PageCaptionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void caption_data();
    void caption();
};

void PageCaptionTest::caption_data()
{
    QTest::addColumn<QList<Reading>>("readings");
    QTest::addColumn<int>("pageStart");
    QTest::addColumn<QString>("want");
    const QString c = QString(QChar(0x2103));
    const QString f = QString(QChar(0x2109));
    // Readings 20 seconds apart on one date give a span whose end shows the time alone.
    QTest::newRow("one type and unit")
        << QList<Reading>{{"TYPE K", "\u2103", 0}, {"TYPE K", "\u2103", 20}} << 1
        << QStringLiteral("TYPE K \u00b7 %1 \u00b7 13 Dec 2026 23:59:30 \u2013 23:59:50").arg(c);
    // Types and units are listed once each, in the order they first appear; "UNIT" adds nothing to
    // the unit list.
    QTest::newRow("past midnight, types and units changing")
        << QList<Reading>{{"TYPE K", "UNIT", 0}, {"TYPE J", "\u2103", 10}, {"TYPE K", "\u2109", 40}}
        << 1
        << QStringLiteral("TYPE K, TYPE J \u00b7 %1, %2 \u00b7 13 Dec 2026 23:59:30 \u2013 14 Dec "
                          "2026 00:00:10")
               .arg(c, f);
    // Only readings with an arrival time bound the span (seconds 5 and 6); empty types and "UNIT"
    // alone become "no type" and "no unit".
    QTest::newRow("readings without time at the ends")
        << QList<Reading>{{"", "UNIT", -1}, {"", "UNIT", 5}, {"", "UNIT", 6}, {"", "UNIT", -1}} << 1
        << QStringLiteral("no type \u00b7 no unit \u00b7 13 Dec 2026 23:59:35 \u2013 23:59:36");
    QTest::newRow("only an older file's time texts")
        << QList<Reading>{{"TYPE T", "K", -1, "13.12.26\\17:04:15"},
                          {"TYPE T", "K", -1, "13.12.26\\17:05:15"}}
        << 1 << QStringLiteral("TYPE T \u00b7 K \u00b7 13.12.26 17:04:15 \u2013 13.12.26 17:05:15");
    QTest::newRow("no times at all") << QList<Reading>{{"TYPE T", "K", -1}} << 1
                                     << QStringLiteral("TYPE T \u00b7 K \u00b7 no times");
    // With 150 readings the newest page starts at reading 101; all share one second, so a single
    // time is shown.
    QTest::newRow("the second page")
        << QList<Reading>(150, {"TYPE N", "K", 0}) << 101
        << QStringLiteral("TYPE N \u00b7 K \u00b7 13 Dec 2026 23:59:30");
    QTest::newRow("an empty log") << QList<Reading>{} << 1 << QStringLiteral("no readings");
}

// Arrival is set only for seconds of zero or more. FollowNewestPage must run before the caption is
// read, because the caption covers only the page from PageStart on.
void PageCaptionTest::caption()
{
    QFETCH(QList<Reading>, readings);
    QFETCH(int, pageStart);
    QFETCH(QString, want);
    SharedState state;
    ResetToStartupDefaults(state);
    for (const Reading &r : readings) {
        DataRecord *record = state.appendRecord();
        record->FuncText = QString::fromUtf8(r.type);
        record->UnitText = QString::fromUtf8(r.unit);
        if (r.second >= 0) record->Arrival = kAt.addSecs(r.second);
        record->TimeText = QString::fromUtf8(r.timeText);
    }
    FollowNewestPage(state);
    QCOMPARE(state.PageStart, pageStart);
    QCOMPARE(PageCaption(state, QLocale::c()), want);
}

QTEST_GUILESS_MAIN(PageCaptionTest)
#include "tst_pagecaption.moc"
