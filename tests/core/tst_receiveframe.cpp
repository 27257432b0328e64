// One frame's way into the log without any window: what the record keeps, what the panel and
// the table are told to show, the running extremes and the page that follows.
#include "core/receivecycle.h"
#include "core/texts.h"
#include "testdata.h"

#include <optional>
#include <QTest>

namespace {

// A fixed arrival time keeps the record's time text the same on every run; it is checked against
// RecordTimeText.
const QDateTime kNow(QDate(2026, 3, 7), QTime(14, 5, 9));
const QString kCelsius = QString(QChar(0x2103));
const QString kFahrenheit = QString(QChar(0x2109));
// Stands for an empty optional in the view, so value_or(kNone) lets one string comparison check
// both presence and content.
const QString kNone = QStringLiteral("<none>");

// What the last frame of a case must give; fields left empty are not checked.
struct Expected
{
    // Every field is optional, and check() in lastFrameShows compares only those given a value, so
    // a row names just what it cares about.
    std::optional<QString> functionLabel, typeText, mainText, secondText;
    // kNone: the view carries nothing there (no sign, a box left as it is).
    std::optional<QString> unitSign, minText, maxText;
    std::optional<bool> hold, mem;
    std::optional<StatIndicators> indicators;
    std::optional<QString> clockCaption, clockLeft, clockRight;
    std::optional<QString> recordFunc, recordUnit, recordData;
    std::optional<double> recordValue, varmin, varmax;
    std::optional<QString> unitCell, funcCell;
};

// Takes the flags in the order second, max, min, avg and brace-initialises StatIndicators from
// them in that order.
StatIndicators Shown(bool second, bool max, bool min, bool avg)
{
    return {second, max, min, avg};
}

} // namespace

// Registering both types lets QTest::addColumn and QFETCH carry them as row data.
Q_DECLARE_METATYPE(FrameFields)
Q_DECLARE_METATYPE(Expected)

class ReceiveFrameTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void lastFrameShows_data()
    {
        QTest::addColumn<QList<FrameFields>>("frames");
        QTest::addColumn<Expected>("expected");

        // One Expected is reused across rows and reset with e = {} before each case, so nothing
        // from an earlier row is checked by mistake.
        Expected e;
        e.unitSign = kNone;
        e.recordUnit = QStringLiteral("UNIT");
        e.unitCell = QString();
        // The first frame carries no unit code: the panel gets no sign, the table's UNIT cell is
        // empty and the record keeps the text UNIT.
        QTest::newRow("no unit code first") << QList<FrameFields>{Reading(20.0, 0, 1, 0)} << e;

        e = {};
        e.unitSign = kNone;
        e.recordUnit = kFahrenheit;
        e.unitCell = QString();
        // The unit comes only from the first frame. The second frame's missing unit leaves the
        // record with the earlier Fahrenheit sign while the view shows none.
        QTest::newRow("no unit keeps the last sign")
            << QList<FrameFields>{Reading(1.0, 0, 1, 2), Reading(20.0, 0, 1, 0)} << e;

        e = {};
        // Type code 0 empties the type text in the panel, the record and the FUNC cell, yet the
        // unit K is still shown.
        e.typeText = e.recordFunc = e.funcCell = QString();
        e.unitSign = QStringLiteral("K");
        e.unitCell = QStringLiteral("K");
        QTest::newRow("type code 0") << QList<FrameFields>{Reading(5.0, 0, 0, 3)} << e;

        // A main reading of 999 flagged as overload shows OL in the main text and in the maximum
        // box. Its number still becomes varmax and the record's value, while varmin stays at the
        // first frame's 20.
        FrameFields overload = Reading(0);
        overload.main = {999, false, false, true};
        e = {};
        e.mainText = QStringLiteral("OL");
        e.maxText = QStringLiteral("OL");
        e.minText = kNone;
        e.varmax = e.recordValue = 999;
        e.varmin = 20;
        // Record data is the main text, a slash and the second text (checked for every row below),
        // which gives OL/.0 here.
        e.recordData = QStringLiteral("OL/.0");
        QTest::newRow("overload as a new maximum")
            << QList<FrameFields>{Reading(20.0), overload} << e;

        FrameFields overloadLow = Reading(0);
        // The row expects varmin -50 from a value of 50, so these flags make the overloaded value
        // negative and it becomes a new minimum shown as OL.
        overloadLow.main = {50, false, true, true};
        e = {};
        e.minText = QStringLiteral("OL");
        e.maxText = kNone;
        e.varmin = -50;
        QTest::newRow("overload as a new minimum")
            << QList<FrameFields>{Reading(20.0), overloadLow} << e;

        e = {};
        // The last 5.0 equals the minimum already held, so neither box is sent. The extremes stay
        // 5 and 20 from the earlier frames.
        e.minText = e.maxText = kNone;
        e.varmin = 5;
        e.varmax = 20;
        QTest::newRow("equal values change nothing")
            << QList<FrameFields>{Reading(20.0), Reading(5.0), Reading(5.0)} << e;

        e = {};
        e.minText = e.maxText = QStringLiteral("12.5");
        QTest::newRow("first reading sets both") << QList<FrameFields>{Reading(12.5)} << e;

        // Loops over every statistics mode for one input. The second indicator shows in each mode
        // except 0, and modes 1, 2 and 3 add max, min and avg in turn.
        for (int mode = 0; mode <= 3; ++mode) {
            FrameFields single = Reading(10.0, 2.0);
            single.singleInput = true;
            single.statMode = mode;
            e = {};
            e.functionLabel = QStringLiteral("   T1");
            e.indicators = Shown(mode != 0, mode == 1, mode == 2, mode == 3);
            QTest::addRow("single input, stat mode %d", mode) << QList<FrameFields>{single} << e;
        }
        // Function code 3 with two inputs gives the label T1-T2/T2. Mode 0 then shows only the
        // second indicator, and the second reading's text is 2.0.
        FrameFields two = Reading(10.0, 2.0);
        two.functionCode = 3;
        e = {};
        e.functionLabel = QStringLiteral("   T1-T2/T2");
        e.indicators = Shown(true, false, false, false);
        e.secondText = QStringLiteral("2.0");
        QTest::newRow("two inputs, stat mode 0") << QList<FrameFields>{two} << e;

        FrameFields holdMem = Reading(1.0);
        holdMem.hold = true;
        holdMem.mem = true;
        e = {};
        e.hold = e.mem = true;
        QTest::newRow("HOLD and MEM on") << QList<FrameFields>{holdMem} << e;
        // e is deliberately not reset: only hold and mem flip, and the plain second frame turns
        // both off because they follow the last frame alone.
        e.hold = e.mem = false;
        QTest::newRow("HOLD and MEM off again") << QList<FrameFields>{holdMem, Reading(1.0)} << e;

        // The clock shows two zero-padded fields, so 7 becomes 07 and 3 becomes 03. clockMinSec
        // picks minutes:seconds instead of hours:minutes.
        FrameFields hourMin = Reading(1.0);
        hourMin.hours = 7;
        hourMin.minutes = 45;
        hourMin.seconds = 3;
        e = {};
        e.clockCaption = QStringLiteral("hour:min");
        e.clockLeft = QStringLiteral("07");
        e.clockRight = QStringLiteral("45");
        QTest::newRow("clock hour:min") << QList<FrameFields>{hourMin} << e;
        FrameFields minSec = hourMin;
        minSec.clockMinSec = true;
        e.clockCaption = QStringLiteral("min: sec");
        e.clockLeft = QStringLiteral("45");
        e.clockRight = QStringLiteral("03");
        QTest::newRow("clock min: sec") << QList<FrameFields>{minSec} << e;
    }

    void lastFrameShows()
    {
        QFETCH(QList<FrameFields>, frames);
        QFETCH(Expected, expected);
        SharedState state;
        std::optional<FrameOutcome> out;
        // Each frame is encoded to bytes and received in turn. Only the last outcome is kept,
        // while the earlier frames leave their mark in the state: extremes, unit sign and count.
        for (const FrameFields &frame : frames)
            out = ReceiveFrame(state, EncodeFrame(frame), kNow);
        // ReceiveFrame gives no outcome once the log is full (see pageAndFullLog), so an empty
        // optional here fails the case.
        QVERIFY(out);
        const PanelView &p = out->panel;
        // Records are numbered from 1, so the record at DataCount is the one the last frame added.
        const DataRecord &r = state.record(state.DataCount);
        QCOMPARE(state.DataCount, frames.size());
        QCOMPARE(r.No, state.DataCount);
        QCOMPARE(out->row[ColumnNo], QString::number(state.DataCount));
        QCOMPARE(out->row[ColumnData], r.DataText);
        QCOMPARE(out->row[ColumnTime], r.TimeText);
        QCOMPARE(r.TimeText, RecordTimeText(kNow));
        // The record's data text must be exactly the panel's two texts joined by a slash.
        QCOMPARE(r.DataText, p.mainText + '/' + p.secondText);

        // Skips a field the row left empty; otherwise the failure message names the field that
        // differs.
        auto check = [](const auto &want, const auto &got, const char *what) {
            if (want) QVERIFY2(*want == got, what);
        };
        check(expected.functionLabel, p.functionLabel, "function label");
        check(expected.typeText, p.typeText, "type");
        check(expected.mainText, p.mainText, "main text");
        check(expected.secondText, p.secondText, "second text");
        check(expected.unitSign, p.unitSign.value_or(kNone), "unit sign");
        check(expected.minText, p.minText.value_or(kNone), "minimum box");
        check(expected.maxText, p.maxText.value_or(kNone), "maximum box");
        check(expected.hold, p.hold, "HOLD");
        check(expected.mem, p.mem, "MEM");
        check(expected.clockCaption, p.clockCaption, "clock caption");
        check(expected.clockLeft, p.clockLeft, "clock left");
        check(expected.clockRight, p.clockRight, "clock right");
        check(expected.recordFunc, r.FuncText, "record FUNC");
        check(expected.recordUnit, r.UnitText, "record UNIT");
        check(expected.recordData, r.DataText, "record DATA");
        check(expected.recordValue, r.Value, "record value");
        check(expected.varmin, state.varmin, "varmin");
        check(expected.varmax, state.varmax, "varmax");
        check(expected.unitCell, out->row[ColumnUnit], "UNIT cell");
        check(expected.funcCell, out->row[ColumnFunc], "FUNC cell");
        if (expected.indicators) {
            const StatIndicators &want = *expected.indicators;
            QCOMPARE(p.indicators.second, want.second);
            QCOMPARE(p.indicators.max, want.max);
            QCOMPARE(p.indicators.min, want.min);
            QCOMPARE(p.indicators.avg, want.avg);
        }
    }

    // The page follows the newest reading unless the user browses; the frame that takes the
    // last slot says so, and a full log takes nothing.
    void pageAndFullLog()
    {
        SharedState state;
        std::optional<FrameOutcome> out;
        // 101 frames put the newest page at 101 with one point, and the frame that crossed onto it
        // reports that the page followed.
        for (int i = 0; i < 101; ++i)
            out = ReceiveFrame(state, EncodeFrame(Reading(1.0)), kNow);
        QVERIFY(out && out->pageFollowed && !out->logFull);
        QCOMPARE(state.PageStart, 101);
        QCOMPARE(state.PagePoints, 1);

        // While browsing, a new frame is still logged as reading 102, but the page stays on 1..100
        // and pageFollowed is false.
        state.Browsing = true;
        state.PageStart = 1;
        state.PagePoints = 100;
        out = ReceiveFrame(state, EncodeFrame(Reading(2.0)), kNow);
        QVERIFY(out && !out->pageFollowed);
        QCOMPARE(state.PageStart, 1);
        QCOMPARE(state.DataCount, 102);

        state.Browsing = false;
        // DataCount is set directly to one below capacity instead of receiving that many frames.
        // The frame that takes the last slot reports logFull, and the page still follows to 49901.
        state.DataCount = MaxLogSize - 1;
        out = ReceiveFrame(state, EncodeFrame(Reading(3.0)), kNow);
        QVERIFY(out && out->logFull);
        QCOMPARE(state.DataCount, MaxLogSize);
        QCOMPARE(state.PageStart, 49901);
        QCOMPARE(state.record(MaxLogSize).No, MaxLogSize);

        const double maxBefore = state.varmax;
        // Once the log is full a frame is refused outright: no outcome, no new record, and 999
        // does not become the maximum.
        QVERIFY(!ReceiveFrame(state, EncodeFrame(Reading(999.0)), kNow));
        QCOMPARE(state.DataCount, MaxLogSize);
        QCOMPARE(state.varmax, maxBefore);
    }
};

QTEST_GUILESS_MAIN(ReceiveFrameTest)
#include "tst_receiveframe.moc"
