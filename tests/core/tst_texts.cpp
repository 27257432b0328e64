// Number, date and time texts in the C and a comma-decimal locale.
#include "core/clock.h"
#include "core/texts.h"

#include <QTest>

namespace {

const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);

} // namespace

class TextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The default locale is pinned to C so that the host's locale cannot change any text the tests
    // expect; every call below passes its locale explicitly.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void texts_data();
    void texts();
    void dateAndTimeTexts();
    void recordTimeTextFollowsEachSecondDateAndLocale();
    void systemClockShowsLocalTime_data();
    void systemClockShowsLocalTime();
};

void TextsTest::texts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("tenthsC");
    QTest::addColumn<QString>("tenthsDe");
    QTest::addColumn<QString>("shortestC");
    QTest::addColumn<QString>("shortestDe");
    // Tenths drop the leading zero (".0", ".5") but keep one decimal, while the shortest form
    // keeps the zero and drops trailing zeros (253.0 gives "253").
    QTest::newRow("0") << 0.0 << QString(".0") << QString(",0") << QString("0") << QString("0");
    QTest::newRow("0.5") << 0.5 << QString(".5") << QString(",5") << QString("0.5")
                         << QString("0,5");
    QTest::newRow("25.3") << 25.3 << QString("25.3") << QString("25,3") << QString("25.3")
                          << QString("25,3");
    QTest::newRow("253") << 253.0 << QString("253.0") << QString("253,0") << QString("253")
                         << QString("253");
    QTest::newRow("-123.4") << -123.4 << QString("-123.4") << QString("-123,4") << QString("-123.4")
                            << QString("-123,4");
    QTest::newRow("65535") << 65535.0 << QString("65535.0") << QString("65535,0")
                           << QString("65535") << QString("65535");
    // The minus sign stays in front when the leading zero is dropped, so -0.5 gives "-.5" or
    // "-,5".
    QTest::newRow("-0.5") << -0.5 << QString("-.5") << QString("-,5") << QString("-0.5")
                          << QString("-0,5");
    // Neither form groups thousands in either locale, although German would otherwise put a dot
    // after the "1".
    QTest::newRow("1234.5 no grouping") << 1234.5 << QString("1234.5") << QString("1234,5")
                                        << QString("1234.5") << QString("1234,5");
    // Tenths round to one decimal (8.75 gives "8.8"), while the shortest form keeps both decimals.
    QTest::newRow("8.75") << 8.75 << QString("8.8") << QString("8,8") << QString("8.75")
                          << QString("8,75");
    // Very small and very large values are written out in full: tenths of 1e-7 round to ".0", and
    // the shortest form never uses an exponent.
    QTest::newRow("1e-7 no exponent")
        << 1e-7 << QString(".0") << QString(",0") << QString("0.0000001") << QString("0,0000001");
    QTest::newRow("1e20 no exponent")
        << 1e20 << QString("100000000000000000000.0") << QString("100000000000000000000,0")
        << QString("100000000000000000000") << QString("100000000000000000000");
}
void TextsTest::texts()
{
    QFETCH(double, value);
    QTEST(FormatTenths(value, kC), "tenthsC");
    QTEST(FormatTenths(value, kGerman), "tenthsDe");
    QTEST(ShortestDecimal(value, kC), "shortestC");
    QTEST(ShortestDecimal(value, kGerman), "shortestDe");
}
void TextsTest::dateAndTimeTexts()
{
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 9));
    for (const QLocale &locale : {kC, kGerman, QLocale(QLocale::English, QLocale::UnitedStates)}) {
        const QString time = LongTimeText(when.time(), locale);
        QVERIFY2(time.contains(QLatin1String("05")) && time.contains(QLatin1String("09")),
                 qPrintable(time));
        // The time text must carry no zone name and no surrounding blanks, since it is joined into
        // the longer texts below.
        QVERIFY2(!time.contains(QLatin1String("UTC")) && !time.contains(QLatin1String("GMT")) &&
                     time == time.trimmed(),
                 qPrintable(time));
        QCOMPARE(DateTimeText(when, locale), ShortDateText(when.date(), locale) + " " + time);
        // The record text joins the date and the time with a single backslash instead of the space
        // that the date-time text uses.
        QCOMPARE(RecordTimeText(when, locale), ShortDateText(when.date(), locale) + "\\" + time);
    }
    // The German short date is day.month.year with two-digit fields.
    QCOMPARE(ShortDateText(when.date(), kGerman), QStringLiteral("07.03.26"));
    QCOMPARE(LongTimeText(when.time(), kGerman), QStringLiteral("14:05:09"));
}

void TextsTest::recordTimeTextFollowsEachSecondDateAndLocale()
{
    // Consecutive readings: within one second, over a second's edge, the same second of the
    // next day, over midnight, the same moment in another locale and back.
    const QDateTime start(QDate(2026, 3, 7), QTime(23, 59, 58, 900));
    // Traced from 23:59:58.900: +99 ms stays in second 58 and +100 ms reaches 23:59:59. addDays(1)
    // repeats that second on 8 March, and +1100 ms lands on 8 March at 00:00:00. The same instant
    // then alternates locales, so a text reused from the previous reading would differ from one
    // composed fresh.
    const QList<std::pair<QDateTime, QLocale>> readings{
        {start, kC},
        {start.addMSecs(50), kC},
        {start.addMSecs(99), kC},
        {start.addMSecs(100), kC},
        {start.addDays(1).addMSecs(100), kC},
        {start.addMSecs(1100), kC},
        {start.addMSecs(1100), kGerman},
        {start.addMSecs(1100), kC},
        {start.addMSecs(50), kGerman},
    };
    for (const auto &[when, locale] : readings)
        QCOMPARE(RecordTimeText(when, locale),
                 ShortDateText(when.date(), locale) + "\\" + LongTimeText(when.time(), locale));
}

void TextsTest::systemClockShowsLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone"); // POSIX TZ: no zone files needed
    QTest::addColumn<int>("offset");      // seconds east of UTC
    QTest::newRow("UTC") << QByteArray("UTC0") << 0;
    // POSIX TZ counts hours west as positive, so "XST8" is 8 hours behind UTC: -28800 seconds.
    QTest::newRow("west of UTC") << QByteArray("XST8") << -8 * 3600;
    // "-5:45" is east of UTC: (5·60+45)·60 = 20700 seconds.
    QTest::newRow("a quarter-hour zone") << QByteArray("XNT-5:45") << (5 * 60 + 45) * 60;
}

void TextsTest::systemClockShowsLocalTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, offset);
    const QByteArray saved = qgetenv("TZ");
    const auto restore = qScopeGuard([&] {
        // A null value means TZ was unset before the test, and it is unset again, not left as an
        // empty string.
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
    });
    qputenv("TZ", zone);
    const SystemClock clock;
    const QDateTime now = clock.now();
    const QDateTime local = QDateTime::currentDateTime();
    QCOMPARE(now.offsetFromUtc(), offset);
    // Both clocks are read one after the other, so up to 5 s of drift is allowed.
    QVERIFY(qAbs(now.msecsTo(local)) < 5000);
    // The reading's texts come from its date and time: the wall clock of the zone.
    const auto wallClock = [](const QDateTime &when) {
        // Rebuilding from the date and time fields as UTC compares wall-clock fields; comparing
        // the instants themselves would pass whatever the zone.
        return QDateTime(when.date(), when.time(), Qt::UTC);
    };
    QVERIFY(qAbs(wallClock(now).secsTo(wallClock(local))) < 5);
}

// No GUI application object is created, since only QtCore types are exercised.
QTEST_GUILESS_MAIN(TextsTest)
#include "tst_texts.moc"
