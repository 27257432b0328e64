#include "texts.h"

#include <cmath>
#include <limits>

QString FormatTenths(double value, const QLocale &locale)
{
    // Work in whole tenths so the integer part and the one decimal come from one rounding.
    const double tenths = std::round(std::abs(value) * 10.0);
    const bool negative = value < 0 && tenths != 0;
    const double whole = std::floor(tenths / 10.0);
    const int decimal = static_cast<int>(tenths - whole * 10.0);
    QString text;
    if (negative) text += QLatin1Char('-');
    // Whole numbers this size print alike as integers, which skips the floating-point formatter.
    if (whole > 0)
        text += whole < 9.0e15 ? QString::number(static_cast<qint64>(whole))
                               : QString::number(whole, 'f', 0);
    text += locale.decimalPoint();
    text += QString::number(decimal);
    return text;
}

std::optional<double> FiniteNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString ShortestDecimal(double value, const QLocale &locale)
{
    if (value == 0) return QStringLiteral("0");
    // Shortest round-trip digits, written out without an exponent.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E')))
        text = QString::number(value, 'f', 15);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

QString ShortDateText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString LongTimeFormat(const QLocale &locale)
{
    const QString longFormat = locale.timeFormat(QLocale::LongFormat);
    QString format;
    bool quoted = false;
    for (const QChar c : longFormat) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (c == QLatin1Char('t') && !quoted) continue;
        format += c;
    }
    return format.trimmed();
}

QString LongTimeText(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, LongTimeFormat(locale));
}

QString DateTimeText(const QDateTime &when, const QLocale &locale)
{
    return ShortDateText(when.date(), locale) + QLatin1Char(' ') +
           LongTimeText(when.time(), locale);
}

QString RecordTimeText(const QDateTime &when, const QLocale &locale)
{
    // Readings come 53 times a second and their time text changes once a second: formatting it
    // anew for each cost as much as decoding the frame. Records of one second share the text.
    struct Last
    {
        bool known = false;
        QLocale locale;
        QString format;
        bool wholeSeconds = false;
        QDate date;
        int second = -1;
        QString text;
    };
    static thread_local Last last;
    if (!last.known || !(last.locale == locale)) {
        last.known = true;
        last.locale = locale;
        last.format = LongTimeFormat(locale);
        // A "z" anywhere, quoted or not, makes the text anew each time: safe either way.
        last.wholeSeconds = !last.format.contains(QLatin1Char('z'));
        last.second = -1;
    }
    const QDate date = when.date();
    const QTime time = when.time();
    const int second = time.isValid() ? time.msecsSinceStartOfDay() / 1000 : -1;
    if (last.wholeSeconds && second >= 0 && second == last.second && date == last.date)
        return last.text;
    QString text =
        ShortDateText(date, locale) + QLatin1Char('\\') + locale.toString(time, last.format);
    if (last.wholeSeconds && second >= 0) {
        last.date = date;
        last.second = second;
        last.text = text;
    }
    return text;
}

int RoundHalfEven(double value)
{
    // The default floating-point rounding mode rounds exact halves to even.
    const double rounded = std::nearbyint(value);
    if (!(rounded > -2147483648.0)) return std::numeric_limits<int>::min();
    if (!(rounded < 2147483647.0)) return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}
