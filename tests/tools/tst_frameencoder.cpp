// The simulator's encoder against the program's decoder, and what each scenario promises.
#include "frameencoder.h"
#include "scenarios.h"

#include <QSet>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(FrameFields)
Q_DECLARE_METATYPE(DisplayValue)

namespace {

// The C locale is passed to every decode here, so the expected texts can use '.' as the decimal
// point on any machine.
const QLocale kC = QLocale::c();

// The signed number a value stands for. With decimal set, raw counts tenths: raw 253 gives 25.3,
// and -25.3 with negative. Overload is ignored, so an OL value still has a number.
double numberOf(const DisplayValue &v)
{
    const double magnitude = v.decimal ? v.raw / 10.0 : double(v.raw);
    return v.negative ? -magnitude : magnitude;
}

// One decimal, no leading zero before the point, as the meter's display pattern writes it.
QString displayText(const DisplayValue &v)
{
    if (v.overload) return QStringLiteral("OL");
    QString digits = QString::number(std::fabs(numberOf(v)), 'f', 1);
    // E.g. raw 5 with decimal gives "0.5", then ".5", and raw 0 gives ".0". Without decimal, raw
    // 1234 gives "1234.0".
    if (digits.startsWith(QLatin1String("0."))) digits.remove(0, 1);
    return v.negative && v.raw != 0 ? QLatin1Char('-') + digits : digits; // no "-.0"
}

QString twoDigits(int byte)
{
    // Pads only below 10: 7 gives "07", while 123 stays "123", because the clock bytes here cover
    // the whole byte range.
    return byte < 10 ? QStringLiteral("0%1").arg(byte) : QString::number(byte);
}

QString valueRowName(const char *which, const DisplayValue &v)
{
    // E.g. "main raw 253 dec neg"; it keeps the row names distinct.
    return QStringLiteral("%1 raw %2%3%4%5")
        .arg(QLatin1String(which))
        .arg(v.raw)
        .arg(v.decimal ? " dec" : "", v.negative ? " neg" : "", v.overload ? " OL" : "");
}

} // namespace

class TestFrameEncoder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void exactBytes();
    void displayValueFromDouble_data();
    void displayValueFromDouble();
    void scenarioNames();
    void scenariosKeepTheirPromises();
    void storedReadingsCarryMem();
};

void TestFrameEncoder::roundTrip_data()
{
    QTest::addColumn<FrameFields>("fields");
    // Default fields: every code, flag and value as FrameFields starts them.
    QTest::newRow("all zero") << FrameFields{};

    // Each function code under both input modes. For single-input rows roundTrip expects
    // kSingleInputLabel, so the function bits must not change the label.
    for (int function = 0; function < 4; ++function) {
        FrameFields two;
        two.functionCode = function;
        two.twoInputMarker = 0x55;
        QTest::addRow("two inputs, function %d", function) << two;
        FrameFields single = two;
        single.singleInput = true;
        QTest::addRow("single input, function bits %d", function) << single;
    }
    FrameFields marker19;
    marker19.twoInputMarker = 19; // must not turn into the single-input marker
    QTest::newRow("two inputs, marker 19 asked") << marker19;

    // Raws across the 16-bit range, each with all 8 combinations of decimal, negative and overload
    // (flags bits 0, 1, 2). The other value is fixed and not default, so a leak between the two
    // values shows.
    for (const int raw : {0, 5, 253, 1234, 65535}) {
        for (int flags = 0; flags < 8; ++flags) {
            DisplayValue v;
            v.raw = static_cast<std::uint16_t>(raw);
            v.decimal = flags & 1;
            v.negative = flags & 2;
            v.overload = flags & 4;
            FrameFields onMain;
            onMain.main = v;
            onMain.second = DisplayValue{7, true, false, false};
            QTest::newRow(qPrintable(valueRowName("main", v))) << onMain;
            FrameFields onSecond;
            onSecond.second = v;
            onSecond.main = DisplayValue{9, false, true, false};
            QTest::newRow(qPrintable(valueRowName("second", v))) << onSecond;
        }
    }

    // All 8 type codes by all 4 unit codes, 32 rows.
    for (int type = 0; type < 8; ++type) {
        for (int unit = 0; unit < 4; ++unit) {
            FrameFields f;
            f.typeCode = type;
            f.unitCode = unit;
            QTest::addRow("type %d unit %d", type, unit) << f;
        }
    }

    // Four statistics modes by the four HOLD/MEM combinations; flags bit 0 is hold, bit 1 is mem.
    for (int stat = 0; stat < 4; ++stat) {
        for (int flags = 0; flags < 4; ++flags) {
            FrameFields f;
            f.statMode = stat;
            f.hold = flags & 1;
            f.mem = flags & 2;
            // The neighbouring bits of the same bytes, to catch a flag that leaks into another.
            f.unitCode = 3;
            f.second = DisplayValue{100, true, true, true};
            QTest::addRow("stat %d hold %d mem %d", stat, flags & 1, (flags & 2) >> 1) << f;
        }
    }

    // Minutes and seconds are offset by 1 and 2, wrapping at 256, so swapped fields would show;
    // e.g. byte 255 gives minutes 0 and seconds 1.
    for (const bool minSec : {false, true}) {
        for (const int byte : {0, 7, 45, 123, 255}) {
            FrameFields f;
            f.clockMinSec = minSec;
            f.hours = static_cast<std::uint8_t>(byte);
            f.minutes = static_cast<std::uint8_t>((byte + 1) % 256);
            f.seconds = static_cast<std::uint8_t>((byte + 2) % 256);
            QTest::addRow("clock %s, first byte %d", minSec ? "min:sec" : "hour:min", byte) << f;
        }
    }

    FrameFields busy;
    // With the unused bytes all ones and every field set, a correct decode shows the decoder
    // ignores what those positions hold.
    busy.unusedBytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    busy.functionCode = 3;
    busy.main = DisplayValue{1234, true, true, false};
    busy.second = DisplayValue{65535, false, false, true};
    busy.typeCode = 7;
    busy.unitCode = 2;
    busy.hold = busy.mem = busy.clockMinSec = true;
    busy.statMode = 3;
    busy.hours = 255;
    QTest::newRow("everything set, unused bytes all ones") << busy;
}

void TestFrameEncoder::roundTrip()
{
    QFETCH(FrameFields, fields);
    // Encodes, then decodes with the program's own decoder, and compares each field with what the
    // inputs predict, so the two must agree on every bit.
    const DecodedReading r = DecodeFrame(EncodeFrame(fields), kC);

    QCOMPARE(r.SingleInput, fields.singleInput);
    QCOMPARE(r.FunctionLabel,
             fields.singleInput ? kSingleInputLabel : FunctionLabelForCode(fields.functionCode));
    // Values compare by number even when overloaded, because numberOf ignores overload; only the
    // text shows OL.
    QCOMPARE(r.MainValue, numberOf(fields.main));
    QCOMPARE(r.MainText, displayText(fields.main));
    QCOMPARE(r.SecondValue, numberOf(fields.second));
    QCOMPARE(r.SecondText, displayText(fields.second));
    QCOMPARE(r.TypeText, TypeTextForCode(fields.typeCode));
    QCOMPARE(r.UnitSign, UnitSignForCode(fields.unitCode));
    QCOMPARE(r.Hold, fields.hold);
    QCOMPARE(r.Mem, fields.mem);
    QCOMPARE(r.StatMode, fields.statMode);
    QCOMPARE(r.ClockMinSec, fields.clockMinSec);
    // Min:sec mode shows minutes and seconds, otherwise hours and minutes; the byte not shown is
    // never compared.
    QCOMPARE(r.ClockLeft, twoDigits(fields.clockMinSec ? fields.minutes : fields.hours));
    QCOMPARE(r.ClockRight, twoDigits(fields.clockMinSec ? fields.seconds : fields.minutes));
}

void TestFrameEncoder::exactBytes()
{
    // Worked out by hand from the frame layout, independent of the shared bit constants.
    FrameFields f;
    f.functionCode = 2;
    f.main = DisplayValue{253, true, true, false};
    f.second = DisplayValue{1234, false, false, true};
    f.typeCode = 7;
    f.unitCode = 2;
    f.clockMinSec = true;
    f.hold = true;
    f.mem = true;
    f.statMode = 3;
    f.hours = 1;
    f.minutes = 2;
    f.seconds = 3;
    f.unusedBytes = {0xA0, 0xA2, 0xA3, 0xA4, 0xB6, 0xB7};
    const MeterFrame frame = EncodeFrame(f);
    // The bytes are fixed by hand, so this catches a layout change that roundTrip would miss if
    // encoder and decoder changed together.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(frame.data()), kFrameSize).toHex(),
             QByteArray("a000a2a3a400fd04d207468a47010203b6b7"));

    f.singleInput = true;
    // With single input, byte 1 becomes 0x13 (19) despite function code 2 above, the same marker
    // the single scenario checks.
    QCOMPARE(EncodeFrame(f)[1], std::uint8_t{0x13});
}

void TestFrameEncoder::displayValueFromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<DisplayValue>("expected");
    QTest::newRow("25.3") << 25.3 << DisplayValue{253, true, false, false};
    QTest::newRow("-12.5") << -12.5 << DisplayValue{125, true, true, false};
    // Zero still carries the decimal flag.
    QTest::newRow("zero") << 0.0 << DisplayValue{0, true, false, false};
    QTest::newRow("-0.04 rounds to an unsigned zero")
        << -0.04 << DisplayValue{0, true, false, false};
    QTest::newRow("largest with decimal") << 6553.5 << DisplayValue{65535, true, false, false};
    // In tenths -6553.6 would need 65536, past 16 bits, so the decimal is dropped and it rounds to
    // 6554 whole units, negative.
    QTest::newRow("too large for tenths") << -6553.6 << DisplayValue{6554, false, true, false};
    // Past even whole units, raw saturates at 65535 and overload is set.
    QTest::newRow("beyond the display") << 70000.0 << DisplayValue{65535, false, false, true};
}

void TestFrameEncoder::displayValueFromDouble()
{
    QFETCH(double, value);
    QFETCH(DisplayValue, expected);
    const DisplayValue got = DisplayValueFromDouble(value);
    QCOMPARE(got.raw, expected.raw);
    QCOMPARE(got.decimal, expected.decimal);
    QCOMPARE(got.negative, expected.negative);
    QCOMPARE(got.overload, expected.overload);
}

void TestFrameEncoder::scenarioNames()
{
    // Nine scenarios; each name must map to its id and back again.
    QCOMPARE(AllScenarios().size(), 9);
    for (const ScenarioInfo &info : AllScenarios()) {
        QCOMPARE(ScenarioFromName(info.name), std::optional<Scenario>(info.id));
        QCOMPARE(ScenarioName(info.id), info.name);
    }
    // An unknown name gives no scenario.
    QVERIFY(!ScenarioFromName(QStringLiteral("nope")));
}

void TestFrameEncoder::scenariosKeepTheirPromises()
{
    // Frame k of scenario s as the program would read it.
    auto decoded = [](Scenario s, quint64 k) {
        return DecodeFrame(EncodeFrame(ScenarioFrame(s, k)), kC);
    };

    // ramp: two inputs, type K in Celsius, a slow ramp, a clock that runs.
    QSet<QString> clockTexts;
    for (quint64 k = 0; k < 2000; ++k) {
        const DecodedReading r = decoded(Scenario::Ramp, k);
        QVERIFY(!r.SingleInput);
        QCOMPARE(r.TypeText, QStringLiteral("TYPE K"));
        QCOMPARE(r.UnitSign, std::optional<QString>(kDegreeCelsius));
        QVERIFY(r.MainText.contains(QLatin1Char('.')));
        const double next = decoded(Scenario::Ramp, k + 1).MainValue;
        // Successive values may differ by at most 0.1, with a little slack for rounding.
        QVERIFY2(std::fabs(next - r.MainValue) < 0.1 + 1e-9, qPrintable(QString::number(k)));
        const FrameFields f = ScenarioFrame(Scenario::Ramp, k);
        clockTexts.insert(QStringLiteral("%1:%2:%3").arg(f.hours).arg(f.minutes).arg(f.seconds));
    }
    // 1000 distinct times over 2000 frames: the clock moves, but not on every frame.
    QCOMPARE(clockTexts.size(), 1000);

    // furnace: 20 up to 80 and back in 0.5 steps, T2 3 behind, T1 open at the end of every
    // fourth cycle only.
    int open = 0;
    double highest = 0;
    // Four whole cycles. FurnaceMain gives the expected T1 even where the frame shows OL.
    for (quint64 k = 0; k < 4 * kFurnaceCycleFrames; ++k) {
        const DecodedReading r = decoded(Scenario::Furnace, k);
        const double main = FurnaceMain(k);
        highest = std::max(highest, main);
        QVERIFY(main >= 20 && main <= 80);
        // T2 keeps its value even while T1 reads open.
        QCOMPARE(r.SecondValue, main - 3);
        if (r.MainText == QLatin1String("OL")) {
            ++open;
            // OL appears only in the last kFurnaceOpenFrames of the fourth cycle, so the first
            // three cycles never open.
            QVERIFY(k >= 4 * kFurnaceCycleFrames - kFurnaceOpenFrames);
        } else {
            QCOMPARE(r.MainValue, main);
        }
        // Steps of exactly 0.5 rule out both skips and repeated values; only frame k's open state
        // is checked, not k-1's.
        if (k > 0 && !FurnaceOpen(k)) QVERIFY(std::fabs(FurnaceMain(k - 1) - main) == 0.5);
    }
    QCOMPARE(open, kFurnaceOpenFrames);
    // The top of 80 must actually be reached, not just bounded.
    QCOMPARE(highest, 80.0);

    // single: byte 1 = 19, no statistics mode.
    for (quint64 k = 0; k < 100; ++k) {
        // Checked on the raw frame, since the decoder reports the marker only as SingleInput.
        QCOMPARE(EncodeFrame(ScenarioFrame(Scenario::Single, k))[1], std::uint8_t{19});
        QCOMPARE(decoded(Scenario::Single, k).StatMode, 0);
    }

    // overload: OL every few frames, the value bytes still carrying a number.
    int overloads = 0;
    for (quint64 k = 0; k < 20; ++k) {
        const DecodedReading r = decoded(Scenario::Overload, k);
        if (r.MainText == QLatin1String("OL")) {
            ++overloads;
            // An OL frame still decodes to a positive number from its value bytes.
            QVERIFY(r.MainValue > 0);
        }
    }
    // Exactly four overloads in the first 20 frames.
    QCOMPARE(overloads, 4);

    // negative: below zero with a minus sign, and a zero that carries none.
    bool sawNegative = false, sawZero = false;
    for (quint64 k = 0; k < 121; ++k) {
        const DecodedReading r = decoded(Scenario::Negative, k);
        if (r.MainValue < 0) {
            sawNegative = true;
            QVERIFY(r.MainText.startsWith(QLatin1Char('-')));
        }
        if (r.MainValue == 0) {
            sawZero = true;
            // A zero shows ".0" with no minus, matching displayText's rule.
            QCOMPARE(r.MainText, QStringLiteral(".0"));
        }
    }
    QVERIFY(sawNegative);
    QVERIFY(sawZero);

    // types: every type under every unit, and every function.
    QSet<int> typeUnits, functions;
    for (quint64 k = 0; k < 128; ++k) {
        const FrameFields f = ScenarioFrame(Scenario::Types, k);
        // type*4+unit is unique while unit is below 4, so 32 distinct keys in the first 32 frames
        // means every pair shows up there. Functions are taken over all 128 frames.
        if (k < 32) typeUnits.insert(f.typeCode * 4 + f.unitCode);
        functions.insert(f.functionCode);
    }
    QCOMPARE(typeUnits.size(), 32);
    QCOMPARE(functions.size(), 4);

    // stats: every statistics mode with every HOLD, MEM and clock-mode combination.
    QSet<int> combos;
    for (quint64 k = 0; k < 32; ++k) {
        const DecodedReading r = decoded(Scenario::Stats, k);
        // 4 modes times 8 flag combinations make 32, so all 32 frames must differ.
        combos.insert(r.StatMode * 8 + r.Hold * 4 + r.Mem * 2 + r.ClockMinSec);
    }
    QCOMPARE(combos.size(), 32);

    // mixed: each of the others in turn.
    const Scenario order[] = {Scenario::Ramp,     Scenario::Single, Scenario::Overload,
                              Scenario::Negative, Scenario::Types,  Scenario::Stats};
    // The index is not restarted per segment: frame kMixedSegmentFrames is Single's frame
    // kMixedSegmentFrames, not its frame 0.
    for (quint64 k = 0; k < 6 * kMixedSegmentFrames; ++k)
        QCOMPARE(ScenarioFrame(Scenario::Mixed, k),
                 ScenarioFrame(order[k / kMixedSegmentFrames], k));
}

void TestFrameEncoder::storedReadingsCarryMem()
{
    QSet<QString> mains;
    // Every stored reading carries MEM, and their main texts all differ, so their order can be
    // told apart.
    for (int i = 0; i < kStoredReadingCount; ++i) {
        const DecodedReading r = DecodeFrame(EncodeFrame(StoredReading(i)), kC);
        QVERIFY(r.Mem);
        mains.insert(r.MainText);
    }
    QCOMPARE(mains.size(), kStoredReadingCount);
}

QTEST_GUILESS_MAIN(TestFrameEncoder)
#include "tst_frameencoder.moc"
