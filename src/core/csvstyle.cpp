/*
 * Maps a CsvStyle to and from its words and picks one from a locale's decimal mark. word() and
 * fromWord round-trip, while "auto" resolves to a concrete kind and is never returned by word().
 */
#include "csvstyle.h"

CsvStyle CsvStyle::forLocale(const QLocale &locale)
{
    // Only a decimal mark that is exactly "," picks semicolons; any other mark gives commas.
    return CsvStyle(locale.decimalPoint() == QLatin1String(",") ? Kind::SemicolonComma
                                                                : Kind::CommaPoint);
}

std::optional<CsvStyle> CsvStyle::fromWord(QStringView word, const QLocale &locale)
{
    // The word is trimmed and lowercased first, so " Comma " is accepted too.
    const QString w = word.trimmed().toString().toLower();
    if (w == QLatin1String("comma")) return CsvStyle(Kind::CommaPoint);
    if (w == QLatin1String("semicolon")) return CsvStyle(Kind::SemicolonComma);
    if (w == QLatin1String("auto")) return forLocale(locale);
    return std::nullopt;
}

QStringList CsvStyle::words()
{
    return {QStringLiteral("comma"), QStringLiteral("semicolon"), QStringLiteral("auto")};
}

QString CsvStyle::word() const
{
    return m_kind == Kind::CommaPoint ? QStringLiteral("comma") : QStringLiteral("semicolon");
}

QString CsvStyle::description() const
{
    return m_kind == Kind::CommaPoint ? QStringLiteral("commas and decimal points")
                                      : QStringLiteral("semicolons and decimal commas");
}
