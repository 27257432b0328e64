// The meter's 18-byte display frame and its decoding into what the panel and the log show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <QLocale>
#include <QString>

// What the meter sends over and over, and the one byte it understands.
inline constexpr int kFrameSize = 18;
inline constexpr std::uint8_t kEepromRequest = 0xA1; // asks for the stored readings

// Bytes 0..17 in order of arrival; values are big-endian, bit 0 is the least significant.
using MeterFrame = std::array<std::uint8_t, kFrameSize>;

// Byte positions and bits of the frame, shared by the decoder and the simulator's encoder.
namespace FrameLayout {
inline constexpr int kPresentation = 1; // 19: single input
inline constexpr std::uint8_t kSingleInputMarker = 19;
inline constexpr int kMainHigh = 5, kMainLow = 6;
inline constexpr int kSecondHigh = 7, kSecondLow = 8;
inline constexpr int kType = 9;           // bits 0-2
inline constexpr int kUnitClockHold = 10; // bits 0-1 unit, bit 2 clock mode, bit 6 HOLD
inline constexpr int kMainFlags = 11;     // bits 0-1 function, 3 decimal, 6 OL, 7 negative
inline constexpr int kSecondFlags = 12;   // bits 0-1 statistics, 2 MEM, 3 decimal, 6 OL, 7 negative
inline constexpr int kHours = 13, kMinutes = 14, kSeconds = 15;

inline constexpr std::uint8_t kClockMinSecBit = 1u << 2;
inline constexpr std::uint8_t kHoldBit = 1u << 6;
inline constexpr std::uint8_t kMemBit = 1u << 2;
inline constexpr std::uint8_t kDecimalBit = 1u << 3;
inline constexpr std::uint8_t kOverloadBit = 1u << 6;
inline constexpr std::uint8_t kNegativeBit = 1u << 7;
} // namespace FrameLayout

// What the main and the second display show: a single input, or one of the four two-input
// functions (main/second), in the frame's code order.
enum class InputFunction : std::uint8_t
{
    T1,           // single input: the second display is hidden
    T1_T2,        // T1, then T2
    T2_T1,        // T2, then T1
    T1minusT2_T1, // T1-T2, then T1
    T1minusT2_T2, // T1-T2, then T2
};
// "T1", "T1/T2", "T2/T1", "T1-T2/T1", "T1-T2/T2".
QString InputFunctionName(InputFunction function);
// What the main display shows ("T1", "T2", "T1-T2") and the second ("T1", "T2"; empty for a
// single input).
QString MainInputName(InputFunction function);
QString SecondInputName(InputFunction function);
// The function by its name as above; none for any other text.
std::optional<InputFunction> InputFunctionFromName(QStringView name);

struct DecodedReading
{
    bool SingleInput = false;
    InputFunction Function = InputFunction::T1;
    QString FunctionLabel;
    double MainValue = 0;
    QString MainText;
    double SecondValue = 0;
    QString SecondText;
    QString TypeText;
    std::optional<QString> UnitSign; // none for unit code 0
    bool Hold = false;
    bool Mem = false;
    int StatMode = 0;
    bool ClockMinSec = false;
    QString ClockLeft;
    QString ClockRight;
};

// Every byte value at every position is accepted; decoding cannot fail.
DecodedReading DecodeFrame(const MeterFrame &frame, const QLocale &locale = QLocale());

// Texts of the codes, index = code.
QString TypeTextForCode(int code);                // 0..7
std::optional<QString> UnitSignForCode(int code); // 0..3
QString FunctionLabelForCode(int code);           // 0..3, two-input presentation
inline const QString kSingleInputLabel = QStringLiteral("   T1");

inline const QString kDegreeCelsius = QString(QChar(0x2103));
inline const QString kDegreeFahrenheit = QString(QChar(0x2109));
