// A text cell of the program's CSV files: quoted and escaped as RFC 4180 says, and made safe for
// spreadsheets, which run a cell that starts like a formula (=, +, -, @, a tab or a line break):
// such a text gets an apostrophe in front, which the program's readers take off again.
#pragma once

#include <QByteArray>
#include <QString>

namespace CsvField {

// Whether a spreadsheet would take the text for a formula. A signed number ("-1.0") and a
// reading's data text ("-12.3/4.5") are at most numbers to a spreadsheet, and stay as they are.
bool looksLikeFormula(QStringView text);

// The text as its cell holds it, and back again: restored(neutralised(t)) == t for every t.
QString neutralised(const QString &text);
QString restored(const QString &cell);

// Appends the cell of a text: neutralised, then in double quotes with its quotes doubled when
// `alwaysQuote` or when it holds the separator, a quote or a line break.
void append(QByteArray &out, const QString &text, char separator, bool alwaysQuote = false);

} // namespace CsvField
