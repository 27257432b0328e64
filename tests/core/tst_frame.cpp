// The meter frame and its decoding, byte by byte.
#include "core/meterframe.h"

#include <QTest>

namespace {

const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Turns a hex string into a frame by copying at most kFrameSize bytes; a shorter string leaves the
// remaining positions zero and a longer one is cut off, so each table row of 36 hex digits fills
// bytes 0 to 17.
MeterFrame frameFromHex(const QByteArray &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    // The empty braces zero every byte, so the loop only has to write the positions the hex string
    // supplies.
    MeterFrame f{};
    for (int i = 0; i < kFrameSize && i < bytes.size(); ++i)
        f[i] = static_cast<quint8>(bytes[i]);
    return f;
}

QString unitOrNone(const DecodedReading &r)
{
    return r.UnitSign ? *r.UnitSign : QStringLiteral("<none>");
}

} // namespace

class FrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The C default keeps any formatting that falls back to the default locale in line with the
    // period-separated texts the tables expect.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void decode_data();
    void decode();
    void decodeAcceptsEveryByteValue();
    void decodeUsesLocaleSeparator();
};

void FrameTest::decode_data()
{
    // Frame bytes 0..17 in hex, then what each field must decode to.
    QTest::addColumn<QByteArray>("hex");
    // Labels are expected with three leading spaces; decode() checks the trimmed form against the
    // function's name.
    QTest::addColumn<QString>("func");
    QTest::addColumn<double>("mainValue");
    QTest::addColumn<QString>("mainText");
    QTest::addColumn<double>("secondValue");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("flags"); // Hold Mem StatMode MinSec
    // The clock column is ClockLeft and ClockRight joined by a colon.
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
    // The text turns into "OL" while MainValue still carries the decoded number, so a caller must
    // check the text as well as the value to spot an overload.
    QTest::newRow("main OL keeps number")
        << QByteArray("000000000001230000000048000000000000") << QString("   T1/T2") << 29.1
        << QString("OL") << 0.0 << QString(".0") << QString("") << QString("<none>")
        << QString("0000") << QString("00:00");
    // The overload shows in the second text while SecondValue stays at the negative number -17.
    QTest::newRow("second OL negative")
        << QByteArray("000000000000000011000000c00000000000") << QString("   T1/T2") << 0.0
        << QString(".0") << -17.0 << QString("OL") << QString("") << QString("<none>")
        << QString("0000") << QString("00:00");
    // A single-input label has no second part after the slash.
    QTest::newRow("single input ignores function")
        << QByteArray("001300000000000000000003000000000000") << QString("   T1") << 0.0
        << QString(".0") << 0.0 << QString(".0") << QString("") << QString("<none>")
        << QString("0000") << QString("00:00");
    // Bytes outside the decoded fields are filled with ff here, and every field except the type
    // must still come out at its default.
    QTest::newRow("unused bits ignored: type 0F")
        << QByteArray("ff00ffffff000000000fb83430000000ffff") << QString("   T1/T2") << 0.0
        << QString(".0") << 0.0 << QString(".0") << QString("TYPE N") << QString("<none>")
        << QString("0000") << QString("00:00");
    QTest::newRow("hold mem max") << QByteArray("000000000000000000004000050000000000")
                                  << QString("   T1/T2") << 0.0 << QString(".0") << 0.0
                                  << QString(".0") << QString("") << QString("<none>")
                                  << QString("1110") << QString("00:00");
    // Average sets StatMode to 3, the top of the range that decodeAcceptsEveryByteValue enforces.
    QTest::newRow("avg") << QByteArray("000000000000000000000000030000000000")
                         << QString("   T1/T2") << 0.0 << QString(".0") << 0.0 << QString(".0")
                         << QString("") << QString("<none>") << QString("0030") << QString("00:00");
    QTest::newRow("clock hour:min 7 45")
        << QByteArray("00000000000000000000000000072d3b0000") << QString("   T1/T2") << 0.0
        << QString(".0") << 0.0 << QString(".0") << QString("") << QString("<none>")
        << QString("0000") << QString("07:45");
    // In minute:second mode the last flag reads 1, and the right field can show three digits, as
    // in "123".
    QTest::newRow("clock min:sec 45 123")
        << QByteArray("00000000000000000000040000072d7b0000") << QString("   T1/T2") << 0.0
        << QString(".0") << 0.0 << QString(".0") << QString("") << QString("<none>")
        << QString("0001") << QString("45:123");
    // A left field of 255 prints all three digits, while a single-digit right field is padded to
    // two, as in "09".
    QTest::newRow("clock 255 9") << QByteArray("00000000000000000000000000ff09000000")
                                 << QString("   T1/T2") << 0.0 << QString(".0") << 0.0
                                 << QString(".0") << QString("") << QString("<none>")
                                 << QString("0000") << QString("255:09");
}
void FrameTest::decode()
{
    QFETCH(QByteArray, hex);
    // The table texts assume the C locale, so this decode always uses kC rather than the default.
    const DecodedReading r = DecodeFrame(frameFromHex(hex), kC);
    QTEST(r.FunctionLabel, "func");
    // The function kept with a record names what the label shows, and reads back.
    QCOMPARE(InputFunctionName(r.Function), r.FunctionLabel.trimmed());
    // The name must map back to the same function, so a stored name can be turned back into a
    // function.
    QCOMPARE(InputFunctionFromName(InputFunctionName(r.Function)), r.Function);
    QTEST(r.MainValue, "mainValue");
    QTEST(r.MainText, "mainText");
    QTEST(r.SecondValue, "secondValue");
    QTEST(r.SecondText, "secondText");
    QTEST(r.TypeText, "type");
    QTEST(unitOrNone(r), "unit");
    // The four characters are Hold, Mem, StatMode and ClockMinSec, in that order; the "hold mem
    // max" row expects "1110", meaning Hold 1, Mem 1, StatMode 1 and hour:minute mode.
    const QString flags = QString::number(int(r.Hold)) + QString::number(int(r.Mem)) +
                          QString::number(r.StatMode) + QString::number(int(r.ClockMinSec));
    QTEST(flags, "flags");
    QTEST(QString(r.ClockLeft + ":" + r.ClockRight), "clock");
}
void FrameTest::decodeAcceptsEveryByteValue()
{
    // Every value at every position decodes to well-formed texts.
    for (int pos = 0; pos < kFrameSize; ++pos) {
        // Exactly one byte is nonzero per frame, which gives kFrameSize times 256 frames with no
        // combinations.
        for (int v = 0; v < 256; ++v) {
            MeterFrame f{};
            f[pos] = static_cast<quint8>(v);
            const DecodedReading r = DecodeFrame(f, kC);
            QVERIFY(r.FunctionLabel.startsWith(QLatin1String("   T")));
            QVERIFY(!r.MainText.isEmpty() && !r.SecondText.isEmpty());
            QVERIFY(r.StatMode >= 0 && r.StatMode <= 3);
            // Each clock field must hold at least two characters, since single digits are padded.
            QVERIFY(r.ClockLeft.size() >= 2 && r.ClockRight.size() >= 2);
        }
    }
}
void FrameTest::decodeUsesLocaleSeparator()
{
    // These are the same bytes as the "25.3 decimal" row, so only the separator may differ.
    const DecodedReading r =
        DecodeFrame(frameFromHex("000000000000fd00f8010109080000000000"), kGerman);
    QCOMPARE(r.MainText, QStringLiteral("25,3"));
    QCOMPARE(r.SecondText, QStringLiteral("24,8"));
    // The all-zero frame shows that the missing leading digit also holds under the German
    // separator.
    QCOMPARE(DecodeFrame(MeterFrame{}, kGerman).MainText, QStringLiteral(",0"));
}

// Runs the test without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(FrameTest)
#include "tst_frame.moc"
