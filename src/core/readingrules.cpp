/*
 * Small rules of the live panel: running extremes, statistics indicators, the clock caption and
 * the log's data text.
 */
#include "readingrules.h"

#include "sharedstate.h"

ExtremesChange UpdateExtremes(double &varmin, double &varmax, double value)
{
    // After this both hold real values: with 20 and 30, a 25 changes neither, and a 35 changes
    // only the maximum.
    if (varmin == kUnsetExtreme || varmax == kUnsetExtreme) {
        varmin = value;
        varmax = value;
        return {true, true};
    }
    ExtremesChange change;
    if (varmin > value) {
        varmin = value;
        change.minChanged = true;
    }
    if (varmax < value) {
        varmax = value;
        change.maxChanged = true;
    }
    return change;
}

StatIndicators IndicatorsFor(int statMode, bool singleInput)
{
    switch (statMode) {
    case 1:
        return {true, true, false, false};
    case 2:
        return {true, false, true, false};
    case 3:
        return {true, false, false, true};
    // Any mode other than 1..3 shows only the second reading, and only for two inputs.
    default:
        return {!singleInput, false, false, false};
    }
}

QString ClockCaption(bool minSec)
{
    return minSec ? QStringLiteral("min: sec") : QStringLiteral("hour:min");
}

QString DataTextFor(const DecodedReading &reading)
{
    return reading.MainText + QLatin1Char('/') + reading.SecondText;
}
