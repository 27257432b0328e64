// Number, date and time texts as the user's locale writes them.
#pragma once

#include <optional>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Round half away from zero to one decimal, as the display pattern "####.0" does:
// no leading zero (".5", ".0"), exactly one decimal, "-" for negatives, no grouping.
QString FormatTenths(double value, const QLocale &locale = QLocale());

// A number as the program's own files and command line write it (a dot, whatever the locale;
// blanks around it allowed); none unless it is one and finite.
std::optional<double> FiniteNumber(const QString &text);

// Shortest decimal form: no trailing zeros, no exponent, "-" for negatives.
QString ShortestDecimal(double value, const QLocale &locale = QLocale());

// Short date of the locale.
QString ShortDateText(const QDate &date, const QLocale &locale = QLocale());

// The locale's long time format without its time zone ("t"): the clock texts carry none.
QString LongTimeFormat(const QLocale &locale = QLocale());

// Long time of the locale without the time-zone name.
QString LongTimeText(const QTime &time, const QLocale &locale = QLocale());

// "date time" with one blank, as clocks and report title lines show it.
QString DateTimeText(const QDateTime &when, const QLocale &locale = QLocale());

// The log's time stamp: short date, one backslash, long time.
QString RecordTimeText(const QDateTime &when, const QLocale &locale = QLocale());

// Round to the nearest integer, an exact half going to the even neighbour.
int RoundHalfEven(double value);
