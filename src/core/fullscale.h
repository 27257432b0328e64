// The charts' vertical full-scale: the list of entries, and the axis captions for a scale.
#pragma once

#include <optional>
#include <QLocale>
#include <QString>
#include <QStringList>

inline constexpr int kDefaultFullScale = 400;

// "4000", "2000", "1000", "400", "200", "100", "40", "20", "10", in list order.
const QStringList &FullScaleEntries();

// The strip chart's rule: the entry that matches the text exactly, else 400.
int StripFullScaleForText(const QString &text);

// Captions of the strip chart's eight axis labels (top to bottom, zero excluded).
QStringList StripAxisCaptions(int fullScale, const QLocale &locale = QLocale());

// The graph window's rule: the text read as a number, rounded half to even. A text that is
// no number, or rounds to 0 (or beyond the integer range), gives 400 so nothing divides by 0.
int GraphFullScaleForText(const QString &text, const QLocale &locale = QLocale());

// Captions of the graph's sixteen axis labels, elements 0..7 then 9..16 (top to bottom).
QStringList GraphAxisCaptions(int fullScale, const QLocale &locale = QLocale());

// The neighbouring list entry (smaller: towards "10"; larger: towards "4000"), or none when
// the text is the last entry that way. A text matching no entry is returned unchanged.
std::optional<QString> NextSmallerFullScale(const QString &text);
std::optional<QString> NextLargerFullScale(const QString &text);

// The full-scale step buttons of both windows.
enum class ScaleStep
{
    Smaller,
    Larger
};
std::optional<QString> StepFullScale(const QString &text, ScaleStep step);
