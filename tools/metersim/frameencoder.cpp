/*
 * Packs FrameFields into a MeterFrame and converts between doubles and the meter's unsigned
 * display values. EncodeFrame starts from an all-zero frame and puts the ignored bytes back at
 * their positions. It then writes each field, masked to its bit width, into the byte FrameLayout
 * names for it, and ORs the per-value flags from valueFlags into the two flag bytes.
 * DisplayValueFromDouble and DisplayValueNumber are the two directions of the value conversion.
 */
#include "frameencoder.h"

#include <cmath>

namespace {

// One bit per flag; the main value and the second value both use it, so their flag bytes share the
// same bit positions.
std::uint8_t valueFlags(const DisplayValue &value)
{
    std::uint8_t flags = 0;
    if (value.decimal) flags |= FrameLayout::kDecimalBit;
    if (value.overload) flags |= FrameLayout::kOverloadBit;
    if (value.negative) flags |= FrameLayout::kNegativeBit;
    return flags;
}

} // namespace

MeterFrame EncodeFrame(const FrameFields &fields)
{
    using namespace FrameLayout;
    MeterFrame frame{};
    // Copies unusedBytes[i] to position kUnusedBytePositions[i]; both arrays hold six entries.
    for (std::size_t i = 0; i < kUnusedBytePositions.size(); ++i)
        frame[kUnusedBytePositions[i]] = fields.unusedBytes[i];

    // When twoInputMarker equals kSingleInputMarker, a two-input frame writes 0 instead, so the
    // byte only holds the single-input marker when singleInput is set.
    if (fields.singleInput)
        frame[kPresentation] = kSingleInputMarker;
    else
        frame[kPresentation] =
            fields.twoInputMarker == kSingleInputMarker ? 0 : fields.twoInputMarker;

    // Each 16-bit raw value is split into its high and low bytes: raw 1000 (0x03E8) gives high 3
    // and low 0xE8.
    frame[kMainHigh] = static_cast<std::uint8_t>(fields.main.raw >> 8);
    frame[kMainLow] = static_cast<std::uint8_t>(fields.main.raw & 0xFF);
    frame[kSecondHigh] = static_cast<std::uint8_t>(fields.second.raw >> 8);
    frame[kSecondLow] = static_cast<std::uint8_t>(fields.second.raw & 0xFF);

    // Masking keeps an out-of-range code inside its field: typeCode 9 becomes 1, and unitCode 6
    // becomes 2 instead of reaching the clock and hold bits.
    frame[kType] = static_cast<std::uint8_t>(fields.typeCode & 0x07);

    std::uint8_t unitClockHold = static_cast<std::uint8_t>(fields.unitCode & 0x03);
    if (fields.clockMinSec) unitClockHold |= kClockMinSecBit;
    if (fields.hold) unitClockHold |= kHoldBit;
    frame[kUnitClockHold] = unitClockHold;

    frame[kMainFlags] =
        static_cast<std::uint8_t>((fields.functionCode & 0x03) | valueFlags(fields.main));

    std::uint8_t second =
        static_cast<std::uint8_t>((fields.statMode & 0x03) | valueFlags(fields.second));
    if (fields.mem) second |= kMemBit;
    frame[kSecondFlags] = second;

    frame[kHours] = fields.hours;
    frame[kMinutes] = fields.minutes;
    frame[kSeconds] = fields.seconds;
    return frame;
}

// NaN gives an overload with raw 0. Otherwise the magnitude is kept in tenths while that fits in
// 16 bits, then in whole units, and beyond that it is clamped to 65535 with overload. For example,
// 7000.2 gives 70002 tenths, which is too many, so it becomes raw 7000 without the decimal flag.
DisplayValue DisplayValueFromDouble(double value)
{
    DisplayValue out;
    if (std::isnan(value)) {
        out.overload = true;
        return out;
    }
    const double magnitude = std::fabs(value);
    const double tenths = std::round(magnitude * 10.0);
    if (tenths <= 65535.0) {
        out.raw = static_cast<std::uint16_t>(tenths);
        out.decimal = true;
    } else if (std::round(magnitude) <= 65535.0) {
        out.raw = static_cast<std::uint16_t>(std::round(magnitude));
    } else {
        out.raw = 65535;
        out.overload = true;
    }
    // The sign is dropped when rounding leaves nothing: -0.04 gives 0.4 tenths, which rounds to
    // raw 0 with the decimal flag and without the negative flag.
    out.negative = value < 0 && out.raw != 0;
    return out;
}

// Overload is not consulted, so an overloaded value reads as its raw magnitude, for example 65535.
double DisplayValueNumber(const DisplayValue &value)
{
    double number = value.raw;
    if (value.decimal) number /= 10.0;
    return value.negative ? -number : number;
}
