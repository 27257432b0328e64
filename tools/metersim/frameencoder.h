// Builds meter frames from their display fields: the exact inverse of DecodeFrame, shared by
// the simulator and the tests.
#pragma once

#include "core/meterframe.h"

#include <array>
#include <cstdint>

// One reading as the meter sends it: an unsigned magnitude plus its flags.
struct DisplayValue
{
    std::uint16_t raw = 0;
    bool decimal = false; // raw is in tenths
    bool negative = false;
    bool overload = false; // "OL" on the display; raw still travels in the value bytes

    bool operator==(const DisplayValue &) const = default;
};

// Every field DecodeFrame reads, plus the bytes it ignores.
struct FrameFields
{
    bool singleInput = false;
    std::uint8_t twoInputMarker = 0; // byte 1 when not single-input; 19 is never sent for it
    int functionCode = 0;            // 0..3
    DisplayValue main;
    DisplayValue second;
    int typeCode = 0; // 0..7
    int unitCode = 0; // 0..3
    bool hold = false;
    bool mem = false;
    int statMode = 0; // 0 none, 1 MAX, 2 MIN, 3 AVG
    bool clockMinSec = false;
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    // Bytes 0, 2, 3, 4, 16 and 17, which carry nothing the program reads.
    std::array<std::uint8_t, 6> unusedBytes{};

    bool operator==(const FrameFields &) const = default;
};

inline constexpr std::array<int, 6> kUnusedBytePositions{0, 2, 3, 4, 16, 17};

// Codes out of range are masked to their bit width, as the meter's bits would be.
MeterFrame EncodeFrame(const FrameFields &fields);

// A reading with one decimal: 25.3 gives raw 253 with the decimal flag, -12.5 gives raw 125 with
// the decimal and negative flags. Magnitudes beyond 6553.5 drop the decimal; beyond 65535 the
// display overloads. Zero is never negative.
DisplayValue DisplayValueFromDouble(double value);

// The number DecodeFrame makes of a value (sign and scale applied, overload ignored).
double DisplayValueNumber(const DisplayValue &value);
