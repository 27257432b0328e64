#include "csvfield.h"

#include "datatext.h"

namespace CsvField {

namespace {

// A signed number ("-1.0", "+2,5"): a spreadsheet makes a number of it, nothing more.
bool isSignedNumber(QStringView text)
{
    qsizetype digits = 0;
    bool mark = false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            ++digits;
        } else if ((c == u'.' || c == u',') && !mark) {
            mark = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

bool startsLikeFormula(QStringView text)
{
    if (text.isEmpty()) return false;
    switch (text.front().unicode()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
    case '\n':
        return true;
    case '+':
    case '-':
        return !isSignedNumber(text) && !ParseDataText(text).has_value();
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
