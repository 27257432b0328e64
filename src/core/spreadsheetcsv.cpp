#include "spreadsheetcsv.h"

#include "readingrules.h"
#include "texts.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <QStringDecoder>

namespace SpreadsheetCsv {

namespace {

const QByteArray kHeading = QByteArrayLiteral("time,reading,function,main,second,unit,flags");

// Whole tenths, rounded as the display rounds them (half away from zero).
QByteArray plainTenths(double value)
{
    const long long tenths = std::llround(std::abs(value) * 10.0);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%lld", value < 0 && tenths != 0 ? "-" : "",
                  tenths / 10, tenths % 10);
    return QByteArray(buffer);
}

QByteArray isoTime(const QDateTime &when)
{
    if (!when.isValid()) return {};
    // Each look at a local time asks the time zone again: once here, then plain arithmetic.
    const int offset = when.offsetFromUtc();
    const QDateTime wall =
        when.timeSpec() == Qt::OffsetFromUTC || when.timeSpec() == Qt::UTC
            ? when
            : QDateTime::fromMSecsSinceEpoch(when.toMSecsSinceEpoch() + offset * 1000LL, Qt::UTC);
    const QDate d = wall.date();
    const QTime t = wall.time();
    const int offsetMinutes = std::abs(offset) / 60;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", d.year(),
                  d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(),
                  offset < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
    return QByteArray(buffer);
}

void appendField(QByteArray &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') ||
        bytes.contains('\n')) {
        out += '"';
        out += QByteArray(bytes).replace("\"", "\"\"");
        out += '"';
    } else {
        out += bytes;
    }
}

// A number from the data text of a record made from an older file: none for OL or no text.
std::optional<double> numberFromText(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (ok) return value;
    return std::nullopt;
}

const char *statFlag(int statMode)
{
    switch (statMode) {
    case 1:
        return "MAX";
    case 2:
        return "MIN";
    case 3:
        return "AVG";
    default:
        return nullptr;
    }
}

} // namespace

QByteArray timeField(const QDateTime &when)
{
    return isoTime(when);
}

QByteArray heading()
{
    return kHeading + "\r\n";
}

QByteArray line(const DataRecord &r, qint64 reading, const QLocale &locale)
{
    QByteArray out;
    out.reserve(96);
    out += isoTime(r.Arrival);
    out += ',';
    out += QByteArray::number(reading);
    out += ',';
    appendField(out, r.FuncText);
    out += ',';
    if (r.Marks.known) {
        if (!r.Marks.mainOverload) out += plainTenths(r.Value);
        out += ',';
        const bool secondShown = IndicatorsFor(r.Marks.statMode, r.Marks.singleInput).second;
        if (secondShown && !r.Marks.secondOverload) out += plainTenths(r.SecondValue);
    } else {
        const qsizetype slash = r.DataText.lastIndexOf(QLatin1Char('/'));
        const QString mainText = slash < 0 ? r.DataText : r.DataText.left(slash);
        const QString secondText = slash < 0 ? QString() : r.DataText.mid(slash + 1);
        if (const auto main = numberFromText(mainText, locale)) out += plainTenths(*main);
        out += ',';
        if (const auto second = numberFromText(secondText, locale)) out += plainTenths(*second);
    }
    out += ',';
    appendField(out, r.UnitText);
    out += ',';
    if (r.Marks.known) {
        QByteArray flags;
        const auto add = [&flags](const char *flag) {
            if (!flags.isEmpty()) flags += ' ';
            flags += flag;
        };
        if (r.Marks.hold) add("HOLD");
        if (r.Marks.mem) add("MEM");
        if (r.Marks.singleInput) add("T1");
        if (const char *stat = statFlag(r.Marks.statMode)) add(stat);
        out += flags;
    }
    out += "\r\n";
    return out;
}

QByteArray exportBytes(const SharedState &state, const QLocale &locale)
{
    QByteArray out = heading();
    out.reserve(out.size() + qsizetype(state.DataCount) * 72);
    for (std::int32_t k = 1; k <= state.DataCount; ++k) {
        const DataRecord &r = state.record(k);
        out += line(r, r.No, locale);
    }
    return out;
}

bool looksLikeOne(const QByteArray &bytes)
{
    QByteArray start = bytes.left(kHeading.size() + 5);
    if (start.startsWith("\xEF\xBB\xBF")) start.remove(0, 3);
    return start.startsWith(kHeading) &&
           (start.mid(kHeading.size()).startsWith("\r\n") ||
            start.mid(kHeading.size()).startsWith('\n') || start.size() == kHeading.size());
}

namespace {

// Splits RFC 4180 records off the bytes one at a time; CR LF or a bare LF ends a record.
class Records
{
public:
    explicit Records(const QByteArray &bytes) : m_bytes(bytes) {}

    // False at the end; `error` tells a broken quote.
    bool next(QList<QByteArray> &fields, QString &error)
    {
        fields.clear();
        if (m_pos >= m_bytes.size()) return false;
        ++m_line;
        m_firstLine = m_line;
        QByteArray field;
        bool quoted = false;
        bool wasQuoted = false;
        const qsizetype n = m_bytes.size();
        while (m_pos < n) {
            const char c = m_bytes[m_pos++];
            if (quoted) {
                if (c == '"') {
                    if (m_pos < n && m_bytes[m_pos] == '"') {
                        field += '"';
                        ++m_pos;
                    } else {
                        quoted = false;
                    }
                } else {
                    if (c == '\n') ++m_line;
                    field += c;
                }
                continue;
            }
            if (c == ',') {
                fields.append(field);
                field.clear();
                wasQuoted = false;
            } else if (c == '"') {
                if (!field.isEmpty() || wasQuoted) {
                    error = QStringLiteral("a quote inside a field that does not start with one");
                    return true;
                }
                quoted = wasQuoted = true;
            } else if (c == '\n' || (c == '\r' && m_pos < n && m_bytes[m_pos] == '\n')) {
                if (c == '\r') ++m_pos;
                fields.append(field);
                return true;
            } else if (wasQuoted) {
                error = QStringLiteral("text after a quoted field's closing quote");
                return true;
            } else {
                field += c;
            }
        }
        if (quoted) {
            error = QStringLiteral("a quoted field that never ends");
            return true;
        }
        fields.append(field);
        return true;
    }
    int line() const { return m_firstLine; }
    void skip(qsizetype count) { m_pos += count; }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
    int m_line = 0;
    int m_firstLine = 0;
};

bool digits(const QByteArray &text, qsizetype from, qsizetype count, int &value)
{
    if (from + count > text.size()) return false;
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// yyyy-MM-ddTHH:mm:ss[.fff]±HH:MM or Z. The wall-clock time as written, with its offset.
std::optional<QDateTime> parseTime(const QByteArray &t)
{
    int year, month, day, hour, minute, second;
    if (!digits(t, 0, 4, year) || t.size() < 19 || t[4] != '-' || !digits(t, 5, 2, month) ||
        t[7] != '-' || !digits(t, 8, 2, day) || (t[10] != 'T' && t[10] != ' ') ||
        !digits(t, 11, 2, hour) || t[13] != ':' || !digits(t, 14, 2, minute) || t[16] != ':' ||
        !digits(t, 17, 2, second))
        return std::nullopt;
    qsizetype pos = 19;
    int msec = 0;
    if (pos < t.size() && t[pos] == '.') {
        ++pos;
        int place = 100;
        const qsizetype start = pos;
        while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
            msec += (t[pos] - '0') * place;
            place /= 10;
            ++pos;
        }
        if (pos == start) return std::nullopt;
    }
    int offset = 0;
    if (pos < t.size() && t[pos] == 'Z') {
        ++pos;
    } else {
        int oh, om;
        if (pos + 6 != t.size() || (t[pos] != '+' && t[pos] != '-') || !digits(t, pos + 1, 2, oh) ||
            t[pos + 3] != ':' || !digits(t, pos + 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offset = (oh * 3600 + om * 60) * (t[pos] == '-' ? -1 : 1);
        pos += 6;
    }
    if (pos != t.size()) return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

// A plain number: optional minus, digits, optional dot and digits. None for an empty field.
bool parseNumber(const QByteArray &text, std::optional<double> &value)
{
    value.reset();
    if (text.isEmpty()) return true;
    qsizetype i = text.startsWith('-') ? 1 : 0;
    const qsizetype intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == intStart) return false;
    if (i < text.size() && text[i] == '.') {
        const qsizetype fracStart = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == fracStart) return false;
    }
    if (i != text.size()) return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

std::optional<QString> utf8Text(const QByteArray &bytes)
{
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(bytes);
    if (decode.hasError()) return std::nullopt;
    return text;
}

} // namespace

ReadResult read(const QByteArray &bytes, const QLocale &locale, qsizetype keepLast)
{
    ReadResult result;
    const auto refuse = [&result](int line, const QString &why) {
        result.error = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(why) : why;
        result.records.clear();
        result.total = 0;
        return result;
    };
    Records records(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF")) records.skip(3);
    QList<QByteArray> fields;
    QString error;
    if (!records.next(fields, error) || !error.isEmpty() || fields.join(',') != kHeading)
        return refuse(0, QStringLiteral("it does not start with the heading %1")
                             .arg(QString::fromLatin1(kHeading)));
    // Slots reused round the ring, so a long file costs no more memory than a log.
    std::vector<DataRecord> ring;
    const qsizetype keep = std::max<qsizetype>(keepLast, 1);
    ring.reserve(std::size_t(std::min<qsizetype>(keep, bytes.size() / 40 + 1)));
    while (records.next(fields, error)) {
        const int lineNo = records.line();
        if (!error.isEmpty()) return refuse(lineNo, error);
        // A last line ending in CR LF leaves nothing behind; a blank line is no reading.
        if (fields.size() == 1 && fields[0].isEmpty()) continue;
        if (fields.size() != 7)
            return refuse(lineNo,
                          QStringLiteral("%1 fields where there should be 7").arg(fields.size()));
        DataRecord r;
        if (!fields[0].isEmpty()) {
            const std::optional<QDateTime> when = parseTime(fields[0]);
            if (!when) return refuse(lineNo, QStringLiteral("the time is not an ISO 8601 time"));
            r.Arrival = *when;
            r.TimeText = RecordTimeText(*when, locale);
        }
        bool numberOk = false;
        const qlonglong reading = fields[1].toLongLong(&numberOk);
        if (!numberOk || reading < 0)
            return refuse(lineNo, QStringLiteral("the reading number is not a number"));
        std::optional<double> main, second;
        if (!parseNumber(fields[3], main) || !parseNumber(fields[4], second))
            return refuse(lineNo, QStringLiteral("a value is not a plain number"));
        const std::optional<QString> function = utf8Text(fields[2]);
        const std::optional<QString> unit = utf8Text(fields[5]);
        if (!function || !unit) return refuse(lineNo, QStringLiteral("the text is not UTF-8"));
        r.FuncText = *function;
        r.UnitText = *unit;
        DisplayMarks &m = r.Marks;
        m.known = true;
        for (const QByteArray &flag : fields[6].split(' ')) {
            if (flag.isEmpty()) continue;
            if (flag == "HOLD")
                m.hold = true;
            else if (flag == "MEM")
                m.mem = true;
            else if (flag == "T1")
                m.singleInput = true;
            else if (flag == "MAX" && m.statMode == 0)
                m.statMode = 1;
            else if (flag == "MIN" && m.statMode == 0)
                m.statMode = 2;
            else if (flag == "AVG" && m.statMode == 0)
                m.statMode = 3;
            else
                return refuse(lineNo,
                              QStringLiteral("unknown flag %1").arg(QString::fromUtf8(flag)));
        }
        const bool secondShown = IndicatorsFor(m.statMode, m.singleInput).second;
        m.mainOverload = !main;
        m.secondOverload = secondShown && !second;
        r.Value = main.value_or(0);
        r.SecondValue = second.value_or(0);
        const QString mainText = main ? FormatTenths(*main, locale) : QStringLiteral("OL");
        const QString secondText = second ? FormatTenths(*second, locale)
                                          : (secondShown ? QStringLiteral("OL") : QString());
        r.DataText = mainText + QLatin1Char('/') + secondText;
        ++result.total;
        if (qsizetype(ring.size()) < keep)
            ring.push_back(std::move(r));
        else
            ring[std::size_t((result.total - 1) % keep)] = std::move(r);
    }
    // Oldest first: the ring's start is where the next reading would have gone.
    const std::size_t start = qsizetype(ring.size()) < keep ? 0 : std::size_t(result.total % keep);
    result.records.reserve(qsizetype(ring.size()));
    for (std::size_t i = 0; i < ring.size(); ++i) {
        result.records.append(std::move(ring[(start + i) % ring.size()]));
        result.records.back().No = std::int32_t(result.records.size());
    }
    return result;
}

} // namespace SpreadsheetCsv
