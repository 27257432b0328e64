#include "datatext.h"

namespace {

// "####.0" as the display writes it: an optional minus, the whole digits (none for 0), one
// decimal mark of the locale of the day, one decimal. The number in whole tenths.
std::optional<qint64> TenthsFromText(QStringView text)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative) ++i;
    qint64 whole = 0;
    qsizetype digits = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++digits)
        whole = whole * 10 + (text[i].unicode() - '0');
    if (digits > 9 || text.size() - i != 2) return std::nullopt;
    const QChar mark = text[i];
    const QChar decimal = text[i + 1];
    if (mark.isDigit() || mark == u'-' || mark == u'/' || mark.isSpace()) return std::nullopt;
    if (!(decimal >= u'0' && decimal <= u'9')) return std::nullopt;
    const qint64 tenths = whole * 10 + (decimal.unicode() - '0');
    // The display writes no "-.0".
    if (negative && tenths == 0) return std::nullopt;
    return negative ? -tenths : tenths;
}

} // namespace

std::optional<DataTextParts> ParseDataText(QStringView text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0) return std::nullopt;
    const QStringView main = text.first(slash);
    const QStringView second = text.sliced(slash + 1);
    DataTextParts parts;
    if (main == u"OL") {
        parts.mainOverload = true;
    } else {
        parts.mainTenths = TenthsFromText(main);
        if (!parts.mainTenths) return std::nullopt;
    }
    if (second == u"OL") {
        parts.secondOverload = true;
    } else if (!second.isEmpty()) {
        parts.secondTenths = TenthsFromText(second);
        if (!parts.secondTenths) return std::nullopt;
    }
    return parts;
}
