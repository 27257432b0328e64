// Numbers (counts, readings, times) in a font whose digits are all equally wide: every number of
// one pattern puts each character at the same place, so what is known of one holds for all.
#pragma once

#include <QString>

class QFont;

// The text with each digit as '#'; null when the text holds anything but digits, ". - + : / \"
// and spaces (readings, pairs of readings, counts, dates and times).
QString NumberPattern(const QString &text);
// Whether it is such a text, without building its pattern.
bool IsNumberText(const QString &text);

// Whether the font's digits are all equally wide and no two number characters are kerned, so
// each character of a number stands where the advances of those before it put it. Worked out
// once per font.
bool HasTabularNumbers(const QFont &font);
// The same, for a caller that has the font's key at hand already.
bool HasTabularNumbers(const QFont &font, const QString &fontKey);
