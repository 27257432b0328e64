// The per-frame rules of the live panel that are not plain copies of decoded texts.
#pragma once

#include "meterframe.h"

// Running minimum and maximum. Unset (50000) in either starts both afresh; equal values
// change nothing.
struct ExtremesChange
{
    bool minChanged = false;
    bool maxChanged = false;
};
ExtremesChange UpdateExtremes(double &varmin, double &varmax, double value);

// Visibility of the second reading (with its unit) and the MAX, MIN, AVG indicators.
struct StatIndicators
{
    bool second = false;
    bool max = false;
    bool min = false;
    bool avg = false;
};
StatIndicators IndicatorsFor(int statMode, bool singleInput);

// Clock caption: "min: sec" or "hour:min".
QString ClockCaption(bool minSec);

// DataText of the log: main text, "/", second text.
QString DataTextFor(const DecodedReading &reading);
