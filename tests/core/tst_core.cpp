// Shared state, frame decoding, texts, chart math, full-scale rules and the text report.
#include "core/chartmath.h"
#include "core/fullscale.h"
#include "core/meterframe.h"
#include "core/readingrules.h"
#include "core/sharedstate.h"
#include "core/textreport.h"
#include "core/texts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

// Each locale-dependent text is checked both ways: kC gives '.' separators, and kGerman gives ','
// and German date and time forms.
const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Converts a hex string into a frame. Bytes past kFrameSize are dropped and missing ones stay 0,
// so a short string gives a zero-padded frame.
MeterFrame frameFromHex(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    MeterFrame f{};
    for (int i = 0; i < kFrameSize && i < bytes.size(); ++i)
        f[i] = static_cast<quint8>(bytes[i]);
    return f;
}

QString unitOrNone(const DecodedReading &r)
{
    return r.UnitSign ? *r.UnitSign : QStringLiteral("<none>");
}

// Appends count records after any already present, setting Value and DataText to the index within
// this call; the record numbers come from appendRecord.
void fillLog(SharedState &s, int count)
{
    for (int i = 1; i <= count; ++i) {
        DataRecord *r = s.appendRecord();
        r->Value = i;
        r->DataText = QString::number(i);
    }
}

} // namespace

class CoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void decodeAcceptsEveryByteValue();
    void decodeUsesLocaleSeparator();

    void followNewestPage_data();
    void followNewestPage();
    void appendClearAndCapacity();

    void texts_data();
    void texts();
    void dateAndTimeTexts();

    void chartPointY_data();
    void chartPointY();
    void gridLines();
    void pagePoints();

    void stripCaptions_data();
    void stripCaptions();
    void graphScale_data();
    void graphScale();
    void fullScaleSteps();

    void extremes();
    void indicators_data();
    void indicators();

    void reportBytes();
    void saveBytesFailures();
    void saveBytesOnFullDisk_data();
    void saveBytesOnFullDisk();
};

void CoreTest::decode_data()
{
    // Frame bytes 0..17 in hex, then what each field must decode to.
    QTest::addColumn<QByteArray>("hex");
    // Columns are the function label, the main and second values with their texts, the type text,
    // the unit, a four-digit flags string and the clock as left:right.
    QTest::addColumn<QString>("func");
    QTest::addColumn<double>("mainValue");
    QTest::addColumn<QString>("mainText");
    QTest::addColumn<double>("secondValue");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("flags"); // Hold Mem StatMode MinSec
    QTest::addColumn<QString>("clock");

    //                                         0 1 2 3 4 5 6 7 8 9 a b c d e f 1011
    QTest::newRow("all zero") << QByteArray("000000000000000000000000000000000000")
                              << QString("   T1/T2") << 0.0 << QString(".0") << 0.0 << QString(".0")
                              << QString("") << QString("<none>") << QString("0000")
                              << QString("00:00");
    QTest::newRow("25.3 decimal, T2/T1, K, C")
        << QByteArray("000000000000fd00f8010109080000000000") << QString("   T2/T1") << 25.3
        << QString("25.3") << 24.8 << QString("24.8") << QString("TYPE K") << QString(QChar(0x2103))
        << QString("0000") << QString("00:00");
    // A whole value still gets a one-decimal text, 253 → "253.0".
    QTest::newRow("253 no decimal")
        << QByteArray("000000000000fd0000000000000000000000") << QString("   T1/T2") << 253.0
        << QString("253.0") << 0.0 << QString(".0") << QString("") << QString("<none>")
        << QString("0000") << QString("00:00");
    QTest::newRow("0.5") << QByteArray("000000000000050000000008000000000000")
                         << QString("   T1/T2") << 0.5 << QString(".5") << 0.0 << QString(".0")
                         << QString("") << QString("<none>") << QString("0000") << QString("00:00");
    QTest::newRow("-123.4, T1-T2/T1, F")
        << QByteArray("000000000004d2000002028a000000000000") << QString("   T1-T2/T1") << -123.4
        << QString("-123.4") << 0.0 << QString(".0") << QString("TYPE J") << QString(QChar(0x2109))
        << QString("0000") << QString("00:00");
    QTest::newRow("65535, T1-T2/T2, kelvin")
        << QByteArray("0000000000ffffffff070303880000000000") << QString("   T1-T2/T2") << 65535.0
        << QString("65535.0") << -6553.5 << QString("-6553.5") << QString("TYPE N") << QString("K")
        << QString("0000") << QString("00:00");
    // Values and texts are checked apart: here MainText reads OL while MainValue keeps its number,
    // and the next row does the same for the second reading.
    QTest::newRow("main OL keeps number")
        << QByteArray("000000000001230000000048000000000000") << QString("   T1/T2") << 29.1
        << QString("OL") << 0.0 << QString(".0") << QString("") << QString("<none>")
        << QString("0000") << QString("00:00");
    QTest::newRow("second OL negative")
        << QByteArray("000000000000000011000000c00000000000") << QString("   T1/T2") << 0.0
        << QString(".0") << -17.0 << QString("OL") << QString("") << QString("<none>")
        << QString("0000") << QString("00:00");
    QTest::newRow("single input ignores function")
        << QByteArray("001300000000000000000003000000000000") << QString("   T1") << 0.0
        << QString(".0") << 0.0 << QString(".0") << QString("") << QString("<none>")
        << QString("0000") << QString("00:00");
    QTest::newRow("unused bits ignored: type 0F")
        << QByteArray("ff00ffffff000000000fb83430000000ffff") << QString("   T1/T2") << 0.0
        << QString(".0") << 0.0 << QString(".0") << QString("TYPE N") << QString("<none>")
        << QString("0000") << QString("00:00");
    // The flags column reads Hold, Mem, StatMode, ClockMinSec; the avg row has StatMode 3, the
    // mode for which IndicatorsFor shows avg.
    QTest::newRow("hold mem max") << QByteArray("000000000000000000004000050000000000")
                                  << QString("   T1/T2") << 0.0 << QString(".0") << 0.0
                                  << QString(".0") << QString("") << QString("<none>")
                                  << QString("1110") << QString("00:00");
    QTest::newRow("avg") << QByteArray("000000000000000000000000030000000000")
                         << QString("   T1/T2") << 0.0 << QString(".0") << 0.0 << QString(".0")
                         << QString("") << QString("<none>") << QString("0030") << QString("00:00");
    QTest::newRow("clock hour:min 7 45")
        << QByteArray("00000000000000000000000000072d3b0000") << QString("   T1/T2") << 0.0
        << QString(".0") << 0.0 << QString(".0") << QString("") << QString("<none>")
        << QString("0000") << QString("07:45");
    // In min:sec mode the right side may read past 59, here 123. In the next row 255 prints as is
    // on the left, and a single digit on the right is padded to two.
    QTest::newRow("clock min:sec 45 123")
        << QByteArray("00000000000000000000040000072d7b0000") << QString("   T1/T2") << 0.0
        << QString(".0") << 0.0 << QString(".0") << QString("") << QString("<none>")
        << QString("0001") << QString("45:123");
    QTest::newRow("clock 255 9") << QByteArray("00000000000000000000000000ff09000000")
                                 << QString("   T1/T2") << 0.0 << QString(".0") << 0.0
                                 << QString(".0") << QString("") << QString("<none>")
                                 << QString("0000") << QString("255:09");
}

void CoreTest::decode()
{
    QFETCH(QByteArray, hex);
    // Every row decodes with the C locale, so the texts use '.'; decodeUsesLocaleSeparator covers
    // ','.
    const DecodedReading r = DecodeFrame(frameFromHex(hex), kC);
    QTEST(r.FunctionLabel, "func");
    QTEST(r.MainValue, "mainValue");
    QTEST(r.MainText, "mainText");
    QTEST(r.SecondValue, "secondValue");
    QTEST(r.SecondText, "secondText");
    QTEST(r.TypeText, "type");
    QTEST(unitOrNone(r), "unit");
    // StatMode prints as its number and the three bools as 0 or 1, giving one digit each when
    // StatMode stays in 0..3.
    const QString flags = QString::number(int(r.Hold)) + QString::number(int(r.Mem)) +
                          QString::number(r.StatMode) + QString::number(int(r.ClockMinSec));
    QTEST(flags, "flags");
    QTEST(QString(r.ClockLeft + ":" + r.ClockRight), "clock");
}

void CoreTest::decodeAcceptsEveryByteValue()
{
    // Every value at every position decodes to well-formed texts.
    for (int pos = 0; pos < kFrameSize; ++pos) {
        for (int v = 0; v < 256; ++v) {
            MeterFrame f{};
            f[pos] = static_cast<quint8>(v);
            const DecodedReading r = DecodeFrame(f, kC);
            QVERIFY(r.FunctionLabel.startsWith(QLatin1String("   T")));
            QVERIFY(!r.MainText.isEmpty() && !r.SecondText.isEmpty());
            QVERIFY(r.StatMode >= 0 && r.StatMode <= 3);
            QVERIFY(r.ClockLeft.size() >= 2 && r.ClockRight.size() >= 2);
        }
    }
}

void CoreTest::decodeUsesLocaleSeparator()
{
    const DecodedReading r =
        DecodeFrame(frameFromHex("000000000000fd00f8010109080000000000"), kGerman);
    QCOMPARE(r.MainText, QStringLiteral("25,3"));
    QCOMPARE(r.SecondText, QStringLiteral("24,8"));
    // The all-zero frame gives ",0", so the leading zero is dropped in German as in C.
    QCOMPARE(DecodeFrame(MeterFrame{}, kGerman).MainText, QStringLiteral(",0"));
}

void CoreTest::followNewestPage_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("start");
    // Maps log size to page points and start. The newest page starts after the last whole hundred:
    // 100 readings fill page 1 with 100 points, 101 start a new page at 101 with one point, and
    // 250 give 201 with 50. With 0 readings, start is 1 and there are no points.
    QTest::newRow("0") << 0 << 0 << 1;
    QTest::newRow("1") << 1 << 1 << 1;
    QTest::newRow("99") << 99 << 99 << 1;
    QTest::newRow("100") << 100 << 100 << 1;
    QTest::newRow("101") << 101 << 1 << 101;
    QTest::newRow("200") << 200 << 100 << 101;
    QTest::newRow("250") << 250 << 50 << 201;
    QTest::newRow("50000") << 50000 << 100 << 49901;
}

void CoreTest::followNewestPage()
{
    QFETCH(int, count);
    SharedState s;
    // Only DataCount is set and no records are appended, so FollowNewestPage works from the count
    // alone here.
    s.DataCount = count;
    // Non-default values, so the checks below show FollowNewestPage leaves them as they were.
    s.Browsing = true;
    s.YRange = 40;
    FollowNewestPage(s);
    QTEST(s.PagePoints, "points");
    QTEST(s.PageStart, "start");
    QCOMPARE(s.Browsing, true); // touches nothing else
    QCOMPARE(s.YRange, 40);
}

void CoreTest::appendClearAndCapacity()
{
    SharedState s;
    // These are a new state's defaults: no readings, page from 1, full scale 400 and varmax 50000.
    QCOMPARE(s.DataCount, 0);
    QCOMPARE(s.PageStart, 1);
    QCOMPARE(s.YRange, 400);
    QCOMPARE(s.varmax, 50000.0);

    fillLog(s, 3);
    QCOMPARE(s.DataCount, 3);
    QCOMPARE(s.record(3).No, 3);
    s.Browsing = true;
    s.PageStart = 1;
    s.PagePoints = 3;
    // clearLog resets the count and Browsing but keeps the page fields and the old record slots.
    s.clearLog();
    QCOMPARE(s.DataCount, 0);
    QCOMPARE(s.Browsing, false);
    QCOMPARE(s.PagePoints, 3);                           // the page stays until the next follow
    QCOMPARE(s.record(2).DataText, QStringLiteral("2")); // old slots are left as they were

    // The next append reuses slot 1 and numbers it 1 again. DataRecords keeps its three slots, so
    // clearing does not shrink storage and reusing a slot does not grow it.
    DataRecord *next = s.appendRecord();
    QVERIFY(next);
    QCOMPARE(next->No, 1);
    QCOMPARE(next, &s.record(1)); // overwrites slot 1
    QCOMPARE(s.DataRecords.size(), size_t(3));

    // One record plus MaxLogSize − 1 fills the log exactly. The next append returns nullptr and
    // leaves the count and the last record as they were.
    fillLog(s, MaxLogSize - 1);
    QCOMPARE(s.DataCount, MaxLogSize);
    QVERIFY(s.isFull());
    QCOMPARE(s.appendRecord(), nullptr);
    QCOMPARE(s.DataCount, MaxLogSize);
    QCOMPARE(s.record(MaxLogSize).No, MaxLogSize);
}

void CoreTest::texts_data()
{
    // Each row gives FormatTenths and ShortestDecimal results in the C and German locales.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("tenthsC");
    QTest::addColumn<QString>("tenthsDe");
    QTest::addColumn<QString>("shortestC");
    QTest::addColumn<QString>("shortestDe");
    // FormatTenths always writes one decimal and drops a leading zero, so 0.5 → ".5" and −0.5 →
    // "-.5". ShortestDecimal keeps that zero and drops trailing zeros, so 253 → "253".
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
    QTest::newRow("-0.5") << -0.5 << QString("-.5") << QString("-,5") << QString("-0.5")
                          << QString("-0,5");
    // Neither groups thousands nor uses exponent form. 1e20 stays 21 digits, and 1e-7 becomes ".0"
    // in tenths but seven decimals in the shortest form; 8.75 rounds up to 8.8 in tenths.
    QTest::newRow("1234.5 no grouping") << 1234.5 << QString("1234.5") << QString("1234,5")
                                        << QString("1234.5") << QString("1234,5");
    QTest::newRow("8.75") << 8.75 << QString("8.8") << QString("8,8") << QString("8.75")
                          << QString("8,75");
    QTest::newRow("1e-7 no exponent")
        << 1e-7 << QString(".0") << QString(",0") << QString("0.0000001") << QString("0,0000001");
    QTest::newRow("1e20 no exponent")
        << 1e20 << QString("100000000000000000000.0") << QString("100000000000000000000,0")
        << QString("100000000000000000000") << QString("100000000000000000000");
}

void CoreTest::texts()
{
    QFETCH(double, value);
    QTEST(FormatTenths(value, kC), "tenthsC");
    QTEST(FormatTenths(value, kGerman), "tenthsDe");
    QTEST(ShortestDecimal(value, kC), "shortestC");
    QTEST(ShortestDecimal(value, kGerman), "shortestDe");
}

void CoreTest::dateAndTimeTexts()
{
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 9));
    // In all three locales the long time must hold zero-padded minutes and seconds, no zone name
    // and no edge whitespace. The combined texts must be the short date and that time joined by a
    // space, or by a backslash for record times.
    for (const QLocale &locale : {kC, kGerman, QLocale(QLocale::English, QLocale::UnitedStates)}) {
        const QString time = LongTimeText(when.time(), locale);
        QVERIFY2(time.contains(QLatin1String("05")) && time.contains(QLatin1String("09")),
                 qPrintable(time));
        QVERIFY2(!time.contains(QLatin1String("UTC")) && !time.contains(QLatin1String("GMT")) &&
                     time == time.trimmed(),
                 qPrintable(time));
        QCOMPARE(DateTimeText(when, locale), ShortDateText(when.date(), locale) + " " + time);
        QCOMPARE(RecordTimeText(when, locale), ShortDateText(when.date(), locale) + "\\" + time);
    }
    // German pins exact forms: a two-digit year with dots, and a 24-hour time with seconds.
    QCOMPARE(ShortDateText(when.date(), kGerman), QStringLiteral("07.03.26"));
    QCOMPARE(LongTimeText(when.time(), kGerman), QStringLiteral("14:05:09"));
}

void CoreTest::chartPointY_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("yRange");
    QTest::addColumn<bool>("graph");
    QTest::addColumn<int>("y");
    // For range 400 on the strip, 0 sits at y 123 and each 4 units move y by 1 px: 2 → 122.5 and 6
    // → 121.5 both round half to even to 122. At range 10 the scale is 10 px per unit and is not
    // clamped, so 25 → −127.
    QTest::newRow("strip +400") << 400.0 << 400 << false << 23;
    QTest::newRow("strip -400") << -400.0 << 400 << false << 223;
    QTest::newRow("strip 0") << 0.0 << 400 << false << 123;
    QTest::newRow("strip 2 half to even") << 2.0 << 400 << false << 122;
    QTest::newRow("strip 6 half to even") << 6.0 << 400 << false << 122;
    QTest::newRow("strip 25 at scale 10") << 25.0 << 10 << false << -127;
    // On the graph ±400 reach 31 and 463 about 247: 25 → 233.5 → 234 and 75 → 206.5 → 206. A zero
    // range gives 31 rather than dividing.
    QTest::newRow("graph +400") << 400.0 << 400 << true << 31;
    QTest::newRow("graph -400") << -400.0 << 400 << true << 463;
    QTest::newRow("graph 25 half to even") << 25.0 << 400 << true << 234;
    QTest::newRow("graph 75 half to even") << 75.0 << 400 << true << 206;
    QTest::newRow("range 0 never divides") << 400.0 << 0 << true << 31;
}

void CoreTest::chartPointY()
{
    QFETCH(double, value);
    QFETCH(int, yRange);
    QFETCH(bool, graph);
    QTEST(ChartPointY(value, yRange, graph ? kGraphGeometry : kStripChartGeometry), "y");
}

void CoreTest::gridLines()
{
    QCOMPARE(GridLineYs(kStripChartGeometry),
             (std::vector<int>{23, 48, 73, 98, 148, 173, 198, 223}));
    const std::vector<int> graph = GridLineYs(kGraphGeometry);
    QCOMPARE(graph.size(), size_t(17));
    QCOMPARE(graph.front(), 31);
    QCOMPARE(graph[8], 247);
    QCOMPARE(graph.back(), 463);
}

void CoreTest::pagePoints()
{
    SharedState s;
    s.PlotPoints[1] = {77, 1, 1};
    QCOMPARE(ComputePagePoints(s, kStripChartGeometry), 0); // empty log leaves the points
    QCOMPARE(s.PlotPoints[1].No, 77);

    fillLog(s, 250);
    FollowNewestPage(s);
    // FollowNewestPage puts 250 readings on page 201..250, so ComputePagePoints writes 50 points
    // into the state, the last at 50 × 7 = 350 px.
    QCOMPARE(ComputePagePoints(s, kGraphGeometry), 50);
    QCOMPARE(s.PlotPoints[1].No, 201);
    QCOMPARE(s.PlotPoints[50].x, 350);
    QCOMPARE(s.PlotPoints[50].y, ChartPointY(250, 400, kGraphGeometry));

    // Cursor positions: x/4 half to even, and only readings on the page and in the log.
    QCOMPARE(PagePositionAt(2, kStripChartGeometry), 0);
    QCOMPARE(PagePositionAt(6, kStripChartGeometry), 2);
    QCOMPARE(PagePositionAt(10, kStripChartGeometry), 2);
    QCOMPARE(PagePositionAt(14, kStripChartGeometry), 4);
    // The reading at a position is start + position − 1 while it stays on the page and in the log,
    // and 0 otherwise.
    QCOMPARE(ReadingAtPagePosition(s, 50), 250);
    QCOMPARE(ReadingAtPagePosition(s, 51), 0);
    s.clearLog();
    QCOMPARE(ReadingAtPagePosition(s, 1), 0);
}

void CoreTest::stripCaptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("captionsC");
    QTest::addColumn<QString>("captionsDe");
    // Strip captions are eight labels per range at ±1, ¾, ½ and ¼ of it, with no zero, printed
    // shortest. Only range 10 gets fractions, and they take the locale's separator.
    QTest::newRow("4000") << QString("4000") << 4000
                          << QString("4000 3000 2000 1000 -1000 -2000 -3000 -4000")
                          << QString("4000 3000 2000 1000 -1000 -2000 -3000 -4000");
    QTest::newRow("2000") << QString("2000") << 2000
                          << QString("2000 1500 1000 500 -500 -1000 -1500 -2000")
                          << QString("2000 1500 1000 500 -500 -1000 -1500 -2000");
    QTest::newRow("1000") << QString("1000") << 1000
                          << QString("1000 750 500 250 -250 -500 -750 -1000")
                          << QString("1000 750 500 250 -250 -500 -750 -1000");
    QTest::newRow("400") << QString("400") << 400 << QString("400 300 200 100 -100 -200 -300 -400")
                         << QString("400 300 200 100 -100 -200 -300 -400");
    QTest::newRow("200") << QString("200") << 200 << QString("200 150 100 50 -50 -100 -150 -200")
                         << QString("200 150 100 50 -50 -100 -150 -200");
    QTest::newRow("100") << QString("100") << 100 << QString("100 75 50 25 -25 -50 -75 -100")
                         << QString("100 75 50 25 -25 -50 -75 -100");
    QTest::newRow("40") << QString("40") << 40 << QString("40 30 20 10 -10 -20 -30 -40")
                        << QString("40 30 20 10 -10 -20 -30 -40");
    QTest::newRow("20") << QString("20") << 20 << QString("20 15 10 5 -5 -10 -15 -20")
                        << QString("20 15 10 5 -5 -10 -15 -20");
    QTest::newRow("10") << QString("10") << 10 << QString("10 7.5 5 2.5 -2.5 -5 -7.5 -10")
                        << QString("10 7,5 5 2,5 -2,5 -5 -7,5 -10");
    // "300", " 400" and the empty text all come out as range 400.
    QTest::newRow("typed 300") << QString("300") << 400
                               << QString("400 300 200 100 -100 -200 -300 -400")
                               << QString("400 300 200 100 -100 -200 -300 -400");
    QTest::newRow("padded 400") << QString(" 400") << 400
                                << QString("400 300 200 100 -100 -200 -300 -400")
                                << QString("400 300 200 100 -100 -200 -300 -400");
    QTest::newRow("empty") << QString("") << 400 << QString("400 300 200 100 -100 -200 -300 -400")
                           << QString("400 300 200 100 -100 -200 -300 -400");
}

void CoreTest::stripCaptions()
{
    QFETCH(QString, text);
    // StripFullScaleForText takes no locale; the range it returns sets the captions in both
    // locales.
    const int range = StripFullScaleForText(text);
    QTEST(range, "range");
    QTEST(StripAxisCaptions(range, kC).join(' '), "captionsC");
    QTEST(StripAxisCaptions(range, kGerman).join(' '), "captionsDe");
}

void CoreTest::graphScale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("captionsC");
    // Graph captions are sixteen labels in steps of range/8 from +range down to −range, skipping
    // 0; at 10 the step is 1.25.
    QTest::newRow("10")
        << QString("10") << 10
        << QString("10 8.75 7.5 6.25 5 3.75 2.5 1.25 -1.25 -2.5 -3.75 -5 -6.25 -7.5 -8.75 -10");
    QTest::newRow("400")
        << QString("400") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
    QTest::newRow("4000") << QString("4000") << 4000
                          << QString("4000 3500 3000 2500 2000 1500 1000 500 -500 -1000 -1500 "
                                     "-2000 -2500 -3000 -3500 -4000");
    // Unlike the strip, the graph keeps any number it reads, so "300" stays 300 with steps of
    // 37.5.
    QTest::newRow("typed 300") << QString("300") << 300
                               << QString("300 262.5 225 187.5 150 112.5 75 37.5 -37.5 -75 -112.5 "
                                          "-150 -187.5 -225 -262.5 -300");
    // A parsed number rounds half to even, so 2.5 → 2; German "2,5" also gives 2 below.
    QTest::newRow("half to even 2.5")
        << QString("2.5") << 2
        << QString("2 1.75 1.5 1.25 1 0.75 0.5 0.25 -0.25 -0.5 -0.75 -1 -1.25 -1.5 -1.75 -2");
    // Text that is not a number, zero, a value that rounds to 0 (0.4), empty text and values past
    // int's range all fall back to 400.
    QTest::newRow("no number")
        << QString("abc") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
    QTest::newRow("zero")
        << QString("0") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
    QTest::newRow("rounds to zero")
        << QString("0.4") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
    QTest::newRow("empty")
        << QString("") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
    QTest::newRow("beyond int")
        << QString("1e12") << 400
        << QString("400 350 300 250 200 150 100 50 -50 -100 -150 -200 -250 -300 -350 -400");
}

void CoreTest::graphScale()
{
    QFETCH(QString, text);
    const int range = GraphFullScaleForText(text, kC);
    QTEST(range, "range");
    QTEST(GraphAxisCaptions(range, kC).join(' '), "captionsC");
    QCOMPARE(GraphAxisCaptions(10, kGerman).at(1), QStringLiteral("8,75"));
    QCOMPARE(GraphFullScaleForText(QStringLiteral("2,5"), kGerman), 2);
}

void CoreTest::fullScaleSteps()
{
    // Steps move through the strip ranges: 4000 → 2000 and 20 → 10 going down, and 10 → 20 going
    // up. 10 has no smaller step and 4000 no larger one; "300" comes back unchanged from
    // NextLargerFullScale.
    QCOMPARE(NextSmallerFullScale("4000"), std::optional<QString>("2000"));
    QCOMPARE(NextSmallerFullScale("20"), std::optional<QString>("10"));
    QCOMPARE(NextSmallerFullScale("10"), std::nullopt);
    QCOMPARE(NextLargerFullScale("10"), std::optional<QString>("20"));
    QCOMPARE(NextLargerFullScale("4000"), std::nullopt);
    QCOMPARE(NextLargerFullScale("300"), std::optional<QString>("300"));
}

void CoreTest::extremes()
{
    double mn = kUnsetExtreme, mx = kUnsetExtreme;
    // Returns two digits: whether the min changed, then whether the max changed.
    auto step = [&](double v) -> QString {
        const ExtremesChange c = UpdateExtremes(mn, mx, v);
        return QString::number(int(c.minChanged)) + QString::number(int(c.maxChanged));
    };
    QCOMPARE(step(20), QStringLiteral("11")); // unset: both set
    QCOMPARE(step(20), QStringLiteral("00")); // equal changes nothing
    QCOMPARE(step(25), QStringLiteral("01"));
    QCOMPARE(step(-3), QStringLiteral("10"));
    QCOMPARE(mn, -3.0);
    QCOMPARE(mx, 25.0);
    QCOMPARE(step(50000), QStringLiteral("01")); // 50000 reads as unset afterwards
    // With the max reading as unset, 7 sets both extremes as if it were the first value.
    QCOMPARE(step(7), QStringLiteral("11"));
    QCOMPARE(mn, 7.0);
    QCOMPARE(mx, 7.0);
}

void CoreTest::indicators_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("visible"); // second max min avg
    // The visible column has four digits: second, max, min, avg. In the rows given, mode 0 shows
    // only the second value with two inputs and nothing with one, and modes 1, 2 and 3 add max,
    // min or avg beside the second.
    QTest::newRow("0 two inputs") << 0 << false << QString("1000");
    QTest::newRow("0 single input") << 0 << true << QString("0000");
    QTest::newRow("1 single input") << 1 << true << QString("1100");
    QTest::newRow("2") << 2 << false << QString("1010");
    QTest::newRow("3 single input") << 3 << true << QString("1001");
}

void CoreTest::indicators()
{
    QFETCH(int, mode);
    QFETCH(bool, single);
    const StatIndicators s = IndicatorsFor(mode, single);
    QTEST(QString("%1%2%3%4").arg(s.second).arg(s.max).arg(s.min).arg(s.avg), "visible");
}

void CoreTest::reportBytes()
{
    SharedState s;
    const QString celsius(QChar(0x2103));
    DataRecord *r = s.appendRecord();
    r->FuncText = "TYPE K";
    r->DataText = "25.3/24.8";
    r->UnitText = celsius;
    r->TimeText = "07.03.26\\14:05:09";
    const QDateTime now(QDate(2026, 3, 7), QTime(14, 6, 0));
    // The first line is the title, then the report date and the time from now, tab-separated, then
    // an empty line. After that comes one line per record: number, FuncText, DataText, UnitText
    // and TimeText, tab-separated, CRLF-ended, as UTF-8.
    QByteArray one = TextReportBytes(s, kReportTitle, now, kGerman);
    QCOMPARE(one, QByteArray("Vantrel DATA REPORT\t07.03.26\t14:06:00\r\n\r\n"
                             "1\tTYPE K\t25.3/24.8\t\xe2\x84\x83\t07.03.26\\14:05:09\r\n"));

    r = s.appendRecord(); // no type: an empty second item
    r->DataText = "OL/1.0";
    r->UnitText = "UNIT";
    r->TimeText = "t2";
    r = s.appendRecord();
    r->FuncText = "TYPE N";
    r->DataText = "-5.0/.0";
    r->UnitText = QString(QChar(0x2109));
    r->TimeText = "t3";
    const QList<QByteArray> lines =
        TextReportBytes(s, kLoggerReportTitle, now, kGerman).split('\n');
    QCOMPARE(lines.size(), 6); // 5 lines and the empty rest after the last LF
    QVERIFY(lines[0].startsWith("Vantrel Data Logger\t"));
    QCOMPARE(lines[1], QByteArray("\r"));
    QCOMPARE(lines[3], QByteArray("2\t\tOL/1.0\tUNIT\tt2\r"));
    QCOMPARE(lines[4], QByteArray("3\tTYPE N\t-5.0/.0\t\xe2\x84\x89\tt3\r"));
    QCOMPARE(lines[5], QByteArray());
}

void CoreTest::saveBytesFailures()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    // A second SaveBytes replaces the whole file, so "new" over "old contents" leaves only "new".
    QVERIFY(SaveBytes(path, "old contents").ok);
    QVERIFY(SaveBytes(path, "new").ok);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("new"));
    f.close();

    // Saving to a directory path fails with a non-empty error text, and a path whose parent
    // directories are missing fails too.
    const SaveOutcome folder = SaveBytes(dir.path(), "x");
    QVERIFY(!folder.ok);
    QVERIFY(!folder.error.isEmpty());
    QVERIFY(!SaveBytes(dir.filePath("missing/sub/report.txt"), "x").ok);
    if (QFileInfo::exists("/dev/full")) {
        // /dev/full fails writes with ENOSPC; the error must be the system's text for that code.
        const SaveOutcome full = SaveBytes("/dev/full", QByteArray(100000, 'x'));
        QVERIFY(!full.ok);
        QCOMPARE(full.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
}

namespace {

// A small tmpfs of its own, so a full disk is real and nothing else fills up.
struct SmallDisk
{
    // Members are destroyed after the destructor body, so the unmount runs before QTemporaryDir
    // removes its directory.
    QTemporaryDir dir;
    bool mounted = false;
    SmallDisk()
    {
        // mount needs privilege; on failure mounted stays false and the test skips. The 64k size
        // keeps the filesystem quick to fill.
        mounted = dir.isValid() && ::mount("tmpfs", QFile::encodeName(dir.path()).constData(),
                                           "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        // MNT_DETACH lets the unmount go ahead even if a file there is still open.
        if (mounted) ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    // Fills the disk, then frees `room` bytes of it again.
    bool fill(qint64 room)
    {
        // The file is unbuffered so each write reaches the filesystem and the loop stops at the
        // first short or failed write. The resize then frees room bytes from the end, or none when
        // room is 0. fill returns false if the file cannot be opened or resized.
        QFile filler(dir.filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
        const QByteArray chunk(4096, 'f');
        while (filler.write(chunk) == chunk.size()) {
        }
        return filler.resize(qMax<qint64>(0, filler.size() - room));
    }
};

} // namespace

void CoreTest::saveBytesOnFullDisk_data()
{
    // Bytes left free and report size: 8192 free for 30000 bytes makes the write run out partway.
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("size");
    // Through a buffered save file the first lost everything and said it was saved; the
    // second stopped short and said "Unknown error".
    QTest::newRow("no room at all, small report") << qint64(0) << 1000;
    QTest::newRow("room for a part of it") << qint64(8192) << 30000;
}

void CoreTest::saveBytesOnFullDisk()
{
    QFETCH(qint64, room);
    QFETCH(int, size);
    SmallDisk disk;
    if (!disk.mounted) QSKIP("mounting a small tmpfs needs root here");
    const QString path = disk.dir.filePath("report.txt");
    // The old contents are written before filling, so the checks below can show a failed save
    // leaves the earlier file intact.
    QVERIFY(SaveBytes(path, "old contents").ok);
    QVERIFY(disk.fill(room));

    const SaveOutcome outcome = SaveBytes(path, QByteArray(size, 'x'));
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old contents"));
    // Only filler and report.txt remain (entryList sorts by name), so the failed save leaves no
    // other file behind.
    QCOMPARE(QDir(disk.dir.path()).entryList(QDir::Files), (QStringList{"filler", "report.txt"}));
}

QTEST_GUILESS_MAIN(CoreTest)
#include "tst_core.moc"
