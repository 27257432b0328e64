/*
 * Holds the fixed list of full-scale entries and turns a user's text into a scale, by an exact
 * match for the strip chart and by reading a number for the graph. It also builds both axes'
 * captions for a scale and steps along the list.
 */
#include "fullscale.h"

#include "texts.h"

#include <cmath>

const QStringList &FullScaleEntries()
{
    static const QStringList entries{
        QStringLiteral("4000"), QStringLiteral("2000"), QStringLiteral("1000"),
        QStringLiteral("400"),  QStringLiteral("200"),  QStringLiteral("100"),
        QStringLiteral("40"),   QStringLiteral("20"),   QStringLiteral("10")};
    return entries;
}

int StripFullScaleForText(const QString &text)
{
    return FullScaleEntries().contains(text, Qt::CaseSensitive) ? text.toInt() : kDefaultFullScale;
}

QStringList StripAxisCaptions(int fullScale, const QLocale &locale)
{
    // Lines at +F, 3F/4, F/2, F/4, then -F/4 .. -F; only the scale 10 has fractional captions.
    const double f = fullScale;
    const double values[] = {f, f * 3 / 4, f / 2, f / 4, -f / 4, -f / 2, -f * 3 / 4, -f};
    QStringList captions;
    for (double v : values)
        captions << ShortestDecimal(v, locale);
    return captions;
}

int GraphFullScaleForText(const QString &text, const QLocale &locale)
{
    bool ok = false;
    double value = locale.toDouble(text.trimmed(), &ok);
    // A C-locale fallback lets "2.5" be read in a decimal-comma locale too.
    if (!ok) value = QLocale::c().toDouble(text.trimmed(), &ok);
    // The bound keeps the value inside int before rounding.
    if (!ok || !std::isfinite(value) || std::abs(value) >= 2147483647.0) return kDefaultFullScale;
    const int rounded = RoundHalfEven(value);
    // "0.4" rounds to 0 and gives 400.
    return rounded == 0 ? kDefaultFullScale : rounded;
}

QStringList GraphAxisCaptions(int fullScale, const QLocale &locale)
{
    // Elements 0..7 then 9..16: F, 7F/8, .. F/8, then -F/8 .. -F, worked out as written.
    const double f = fullScale;
    const double positive[] = {f, f / 8 * 7, f / 4 * 3, f / 8 * 5, f / 2, f / 8 * 3, f / 4, f / 8};
    QStringList captions;
    // The ends are plain integers from QString::number; the others, e.g. 8.75 for 7F/8 at scale
    // 10, come from ShortestDecimal.
    captions << QString::number(fullScale);
    for (int k = 1; k < 8; ++k)
        captions << ShortestDecimal(positive[k], locale);
    const double negative[] = {-f / 8,     -f / 4,     -f / 8 * 3, -f / 2,
                               -f / 8 * 5, -f / 4 * 3, -f / 8 * 7};
    for (double v : negative)
        captions << ShortestDecimal(v, locale);
    // Negated in 64 bits.
    captions << QString::number(-static_cast<qint64>(fullScale));
    return captions;
}

std::optional<QString> NextSmallerFullScale(const QString &text)
{
    const QStringList &entries = FullScaleEntries();
    const int index = entries.indexOf(text);
    // A text not in the list comes back unchanged.
    if (index < 0) return text;
    // Smaller means later in the list; "10" has nothing after it.
    if (index + 1 >= entries.size()) return std::nullopt;
    return entries.at(index + 1);
}

std::optional<QString> NextLargerFullScale(const QString &text)
{
    const QStringList &entries = FullScaleEntries();
    const int index = entries.indexOf(text);
    if (index < 0) return text;
    if (index == 0) return std::nullopt;
    return entries.at(index - 1);
}

std::optional<QString> StepFullScale(const QString &text, ScaleStep step)
{
    return step == ScaleStep::Smaller ? NextSmallerFullScale(text) : NextLargerFullScale(text);
}
