/*
 * Turns an 18-byte frame into the values and texts of the panel and the log, and names the codes
 * and input functions. Each display is decoded the same way, and the code tables are indexed by
 * masked codes so any byte value finds an entry, which is why DecodeFrame cannot fail.
 */
#include "meterframe.h"

#include "texts.h"

namespace {

bool bit(std::uint8_t byte, std::uint8_t mask)
{
    return (byte & mask) != 0;
}

// One display: magnitude from two bytes, then scale, sign and overload from its flag byte.
void decodeDisplay(const MeterFrame &f, int high, int low, int flags, const QLocale &locale,
                   double &value, QString &text)
{
    using namespace FrameLayout;
    // The magnitude is big-endian: bytes 0x04 and 0xD2 give 1234, the decimal bit makes that
    // 123.4, and the negative bit makes it -123.4.
    value = f[high] * 256.0 + f[low];
    if (bit(f[flags], kDecimalBit)) value = value / 10;
    if (bit(f[flags], kNegativeBit)) value = -value;
    text = FormatTenths(value, locale);
    // Overload replaces only the text; the value keeps what the bytes gave.
    if (bit(f[flags], kOverloadBit)) text = QStringLiteral("OL");
}

QString clockField(std::uint8_t byte)
{
    // Pads one digit to two: 7 gives "07", while 12 stays "12".
    return byte < 10 ? QStringLiteral("0") + QString::number(byte) : QString::number(byte);
}

} // namespace

QString TypeTextForCode(int code)
{
    static const char *const kTypes[] = {"",       "TYPE K", "TYPE J", "TYPE T",
                                         "TYPE E", "TYPE R", "TYPE S", "TYPE N"};
    return QString::fromLatin1(kTypes[code & 7]);
}

std::optional<QString> UnitSignForCode(int code)
{
    switch (code & 3) {
    case 1:
        return kDegreeCelsius;
    case 2:
        return kDegreeFahrenheit;
    case 3:
        return QStringLiteral("K");
    default:
        return std::nullopt;
    }
}

QString FunctionLabelForCode(int code)
{
    static const char *const kFunctions[] = {"   T1/T2", "   T2/T1", "   T1-T2/T1", "   T1-T2/T2"};
    return QString::fromLatin1(kFunctions[code & 3]);
}

namespace {

struct InputNames
{
    const char *function;
    const char *main;
    const char *second;
};

// The rows follow InputFunction's order, so an enumerator's number is its row;
// InputFunctionFromName matches the function text exactly and returns that row's number.
constexpr InputNames kInputNames[] = {
    {"T1", "T1", ""},
    {"T1/T2", "T1", "T2"},
    {"T2/T1", "T2", "T1"},
    {"T1-T2/T1", "T1-T2", "T1"},
    {"T1-T2/T2", "T1-T2", "T2"},
};

const InputNames &NamesOf(InputFunction function)
{
    return kInputNames[static_cast<int>(function)];
}

} // namespace

QString InputFunctionName(InputFunction function)
{
    return QString::fromLatin1(NamesOf(function).function);
}

QString MainInputName(InputFunction function)
{
    return QString::fromLatin1(NamesOf(function).main);
}

QString SecondInputName(InputFunction function)
{
    return QString::fromLatin1(NamesOf(function).second);
}

std::optional<InputFunction> InputFunctionFromName(QStringView name)
{
    for (int i = 0; i < int(std::size(kInputNames)); ++i)
        if (name == QLatin1String(kInputNames[i].function)) return static_cast<InputFunction>(i);
    return std::nullopt;
}

DecodedReading DecodeFrame(const MeterFrame &f, const QLocale &locale)
{
    using namespace FrameLayout;
    DecodedReading r;
    // Both displays are decoded even for a single input, whose second display is then hidden.
    r.SingleInput = f[kPresentation] == kSingleInputMarker;
    decodeDisplay(f, kMainHigh, kMainLow, kMainFlags, locale, r.MainValue, r.MainText);
    decodeDisplay(f, kSecondHigh, kSecondLow, kSecondFlags, locale, r.SecondValue, r.SecondText);
    r.FunctionLabel = r.SingleInput ? kSingleInputLabel : FunctionLabelForCode(f[kMainFlags] & 3);
    // Function codes 0..3 become T1_T2..T1minusT2_T2, in the same order as FunctionLabelForCode's
    // labels; a single-input frame is T1 whatever those bits hold.
    r.Function =
        r.SingleInput ? InputFunction::T1 : static_cast<InputFunction>(1 + (f[kMainFlags] & 3));
    r.TypeText = TypeTextForCode(f[kType] & 7);
    r.UnitSign = UnitSignForCode(f[kUnitClockHold] & 3);
    r.Hold = bit(f[kUnitClockHold], kHoldBit);
    r.Mem = bit(f[kSecondFlags], kMemBit);
    r.StatMode = f[kSecondFlags] & 3;
    r.ClockMinSec = bit(f[kUnitClockHold], kClockMinSecBit);
    // With the clock bit set the clock shows minutes and seconds; otherwise it shows hours and
    // minutes.
    if (r.ClockMinSec) {
        r.ClockLeft = clockField(f[kMinutes]);
        r.ClockRight = clockField(f[kSeconds]);
    } else {
        r.ClockLeft = clockField(f[kHours]);
        r.ClockRight = clockField(f[kMinutes]);
    }
    return r;
}
