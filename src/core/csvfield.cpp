#include "csvfield.h"

#include "datatext.h"

namespace CsvField {

namespace {

bool startsLikeFormula(QStringView text)
{
    if (text.isEmpty()) return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r':
    case '\n':
        return true;
    case '-':
        return !ParseDataText(text).has_value();
    default:
        return false;
    }
}

// Apostrophes the writer put in front of a formula-looking text: the cell "''=1" came from the
// text "'=1", so a text of its own that starts with apostrophes comes back whole.
bool apostrophesBeforeFormula(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    return startsLikeFormula(text.sliced(i));
}

} // namespace

bool looksLikeFormula(QStringView text)
{
    return startsLikeFormula(text);
}

QString neutralised(const QString &text)
{
    return apostrophesBeforeFormula(text) ? QLatin1Char('\'') + text : text;
}

QString restored(const QString &cell)
{
    if (cell.startsWith(u'\'') && apostrophesBeforeFormula(QStringView(cell).sliced(1)))
        return cell.sliced(1);
    return cell;
}

void append(QByteArray &out, const QString &text, char separator, bool alwaysQuote)
{
    const QByteArray bytes = neutralised(text).toUtf8();
    const bool quote = alwaysQuote || bytes.contains(separator) || bytes.contains('"') ||
                       bytes.contains('\r') || bytes.contains('\n');
    if (!quote) {
        out += bytes;
        return;
    }
    out += '"';
    for (const char c : bytes) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace CsvField
