/*
 * Writes the reading log and run events as a CSV file spreadsheets open, and reads such files back
 * in the current layout, the same without its event column, or an older seven-column layout.
 * exportBytes writes the heading, then one line per record, each event placed after the reading it
 * follows. read starts with kindOf, which picks layout and style from the first line. Records then
 * splits RFC 4180 fields, each line is checked and turned into a record, and a ring keeps only the
 * last readings. StreamReader hands read a batch of lines at a time under the same heading,
 * carrying the shown unit from batch to batch.
 */
#include "spreadsheetcsv.h"

#include "csvfield.h"
#include "datatext.h"
#include "linescan.h"
#include "readingrules.h"
#include "receivecycle.h"
#include "texts.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <QRegularExpression>
#include <QStringDecoder>

namespace SpreadsheetCsv {

namespace {

// Column names in file order; Column below indexes this array, so the two must keep the same
// order.
constexpr std::array<const char *, 10> kColumns = {
    "time", "utc_offset", "reading", "type",  "input_function",
    "main", "second",     "unit",    "flags", "event"};
enum Column
{
    Time,
    Offset,
    Reading,
    Type,
    Function,
    Main,
    Second,
    Unit,
    Flags,
    Event
};
// Comma-separated, with no offset, input-function or event column; read maps its seven fields
// through kOlderColumn.
const QByteArray kOlderHeading = QByteArrayLiteral("time,reading,function,main,second,unit,flags");

// This layout's columns, or the first `count` of them.
QByteArray headingWords(char separator, std::size_t count = kColumns.size())
{
    // headingWords(';', 3) gives "time;utc_offset;reading".
    QByteArray out;
    for (std::size_t i = 0; i < count; ++i) {
        if (!out.isEmpty()) out += separator;
        out += kColumns[i];
    }
    return out;
}

const QByteArray &headingOf(CsvStyle style)
{
    // Built once on first use, so the references returned stay valid for the whole run.
    static const QByteArray comma = headingWords(',');
    static const QByteArray semicolon = headingWords(';');
    // Any style kind other than CommaPoint gets the semicolon heading.
    return style.kind() == CsvStyle::Kind::CommaPoint ? comma : semicolon;
}

// The layout before the events had a column: the same but the last.
const QByteArray &uneventedHeadingOf(CsvStyle style)
{
    // Event is 9, so these hold the first nine names, up to "flags".
    static const QByteArray comma = headingWords(',', Event);
    static const QByteArray semicolon = headingWords(';', Event);
    return style.kind() == CsvStyle::Kind::CommaPoint ? comma : semicolon;
}

// Whole tenths, rounded as the display rounds them (half away from zero).
void appendTenths(QByteArray &out, qint64 tenths, char mark)
{
    char buffer[40];
    // The magnitude is taken in unsigned arithmetic, so even the most negative qint64 negates
    // without overflow; the sign is written apart. -3 tenths give "-0.3", 15 give "1.5".
    const unsigned long long magnitude = tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths)
                                                    : static_cast<unsigned long long>(tenths);
    std::snprintf(buffer, sizeof buffer, "%s%llu%c%llu", tenths < 0 ? "-" : "", magnitude / 10,
                  mark, magnitude % 10);
    out += buffer;
}

void appendNumber(QByteArray &out, double value, char mark)
{
    // 2.25 gives 22.5, which llround makes 23, written "2.3"; -2.25 gives "-2.3".
    appendTenths(out, std::llround(value * 10.0), mark);
}

// The wall-clock time of the arrival as spreadsheets read a date-time, and its offset from UTC
// in a cell of its own ("+01:00"; empty where the file it came from did not say).
// The local time ("2026-12-14T05:21:23.234"), then `between`, then its offset ("+01:00") when
// known.
void appendTime(QByteArray &out, const QDateTime &when, bool offsetKnown, const char *between)
{
    // Each look at a local time asks the time zone again: once here, then plain arithmetic.
    const int offset = when.offsetFromUtc();
    // Adding the offset to the UTC instant and reading the result as UTC gives local date and time
    // from one offset lookup: 04:21:23 UTC with offset 3600 reads as 05:21:23.
    const QDateTime wall =
        QDateTime::fromMSecsSinceEpoch(when.toMSecsSinceEpoch() + offset * 1000LL, Qt::UTC);
    const QDate d = wall.date();
    const QTime t = wall.time();
    char buffer[64];
    // `between` follows the milliseconds at once; passing a separator puts the offset in the next
    // cell.
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%s", d.year(),
                          d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(), between);
    if (offsetKnown) {
        // An offset of -5400 s is 90 minutes, written "-01:30".
        const int minutes = std::abs(offset) / 60;
        n += std::snprintf(buffer + n, sizeof buffer - std::size_t(n), "%c%02d:%02d",
                           offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    out.append(buffer, n);
}

void appendTime(QByteArray &out, const QDateTime &when, bool offsetKnown, char separator)
{
    // An unknown arrival still writes the separator, so the offset cell keeps its place and the
    // line its column count.
    if (!when.isValid()) {
        out += separator;
        return;
    }
    const char between[2] = {separator, '\0'};
    appendTime(out, when, offsetKnown, between);
}

// Codes as in DisplayMarks::statMode; any other, 0 included, gives no flag.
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

// The time followed at once by its offset, as one ISO 8601 text; an invalid time gives an empty
// array.
QByteArray timeField(const QDateTime &when)
{
    QByteArray out;
    if (when.isValid()) appendTime(out, when, true, "");
    return out;
}

QByteArray heading(CsvStyle style)
{
    return headingOf(style) + "\r\n";
}

QByteArray line(const DataRecord &r, qint64 reading, CsvStyle style)
{
    const char sep = style.separator();
    const char mark = style.decimalMark();
    const DisplayMarks &m = r.Marks;
    QByteArray out;
    // A reserve only; the array grows past it when a line is longer.
    out.reserve(112);
    // The offset cell is filled only when the marks are known and say the offset is the one the
    // reading arrived with.
    appendTime(out, r.Arrival, m.known && m.offsetKnown, sep);
    out += sep;
    // Written as given; exportBytes passes r.No.
    out += QByteArray::number(reading);
    out += sep;
    CsvField::append(out, r.FuncText, sep);
    out += sep;
    // A two-input function left at T1 is one the file it came from did not name.
    if (m.known && (m.singleInput || m.function != InputFunction::T1))
        out += InputFunctionName(m.singleInput ? InputFunction::T1 : m.function).toLatin1();
    out += sep;
    // With known marks the values come from Value and SecondValue, and an overload leaves its cell
    // empty. The second cell is also empty when IndicatorsFor says no second value was shown.
    // Without marks the tenths are parsed back from DataText, and a text that does not parse
    // leaves both cells empty.
    if (m.known) {
        if (!m.mainOverload) appendNumber(out, r.Value, mark);
        out += sep;
        const bool secondShown = IndicatorsFor(m.statMode, m.singleInput).second;
        if (secondShown && !m.secondOverload) appendNumber(out, r.SecondValue, mark);
    } else if (const std::optional<DataTextParts> parts = ParseDataText(r.DataText)) {
        if (parts->mainTenths) appendTenths(out, *parts->mainTenths, mark);
        out += sep;
        if (parts->secondTenths) appendTenths(out, *parts->secondTenths, mark);
    } else {
        // Only the separator between main and second, so both cells are empty.
        out += sep;
    }
    out += sep;
    CsvField::append(out, UnitShownText(r), sep);
    out += sep;
    // Flags share one cell, space-separated, in the order HOLD, MEM, then the statistic; read
    // accepts them in any order.
    if (m.known) {
        bool first = true;
        const auto add = [&](const char *flag) {
            if (!first) out += ' ';
            out += flag;
            first = false;
        };
        if (m.hold) add("HOLD");
        if (m.mem) add("MEM");
        if (const char *stat = statFlag(m.statMode)) add(stat);
    }
    // The event cell stays empty on a reading's line; read and isEventLine tell the two kinds of
    // line apart by the reading cell.
    out += sep; // no event
    out += "\r\n";
    return out;
}

QByteArray eventLine(const RunEvent &event, CsvStyle style)
{
    const char sep = style.separator();
    QByteArray out;
    out.reserve(64 + event.text.size() * 2);
    // Time, separator and offset: the first two cells.
    appendTime(out, event.time, event.offsetKnown, sep);
    // No reading number, and nothing in a reading's cells: a script or a chart passes it by.
    for (int column = Reading; column <= Event; ++column)
        out += sep;
    CsvField::append(out, event.text, sep);
    out += "\r\n";
    return out;
}

bool isEventLine(QByteArrayView line, CsvStyle style)
{
    // The time and its offset hold no separator; the reading's cell is the third.
    const char sep = style.separator();
    const qsizetype first = line.indexOf(sep);
    const qsizetype second = first < 0 ? -1 : line.indexOf(sep, first + 1);
    // True when the reading cell is empty, that is, a separator follows the second one at once.
    // ",+01:00,,…" gives true and "t,+01:00,5,…" false. A reading without a time starts ",,5",
    // which also gives false.
    return second >= 0 && second + 1 < line.size() && line[second + 1] == sep;
}

QByteArray exportBytes(const SharedState &state, CsvStyle style, const QList<RunEvent> &events)
{
    QByteArray out = heading(style);
    // About 80 bytes a reading, a reserve only.
    out.reserve(out.size() + qsizetype(state.DataCount) * 80);
    auto event = events.begin();
    // Writes each event whose `after` is at most the given count. The cursor only moves forward,
    // so events are expected in order of `after`; one out of order comes out where the cursor
    // reaches it.
    const auto eventsUpTo = [&](qint64 after) {
        for (; event != events.end() && event->after <= after; ++event)
            out += eventLine(*event, style);
    };
    // Events with `after` 0 come before the first reading.
    eventsUpTo(0);
    for (std::int32_t k = 1; k <= state.DataCount; ++k) {
        const DataRecord &r = state.record(k);
        out += line(r, r.No, style);
        // An event with `after` k follows reading k.
        eventsUpTo(k);
    }
    // Events with `after` beyond DataCount go at the end.
    eventsUpTo(std::numeric_limits<qint64>::max());
    return out;
}

std::int32_t readingsWithoutTime(const SharedState &state)
{
    std::int32_t count = 0;
    for (std::int32_t k = 1; k <= state.DataCount; ++k)
        if (!state.record(k).Arrival.isValid()) ++count;
    return count;
}

namespace {

enum class Layout
{
    Older,
    Unevented, // this layout but for the event column
    Current,
};

struct Kind
{
    Layout layout;
    CsvStyle style;
    // Views one of the static headings, so it stays valid after the call.
    QByteArrayView heading;
};

// The layout and style the bytes' first line names; none for any other first line.
std::optional<Kind> kindOf(QByteArrayView bytes, qsizetype *headingEnd = nullptr)
{
    // A UTF-8 byte order mark is skipped, but headingEnd still counts its three bytes.
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QByteArrayView rest = bytes.sliced(start);
    // A heading matches only when its line ends right after it (CR LF, LF or the end of the
    // bytes). headingEnd then points past the line break: the older heading plus CR LF sets it to
    // the heading's length plus 2.
    const auto endsThere = [&](qsizetype length) {
        const QByteArrayView after = rest.sliced(length);
        if (!after.isEmpty() && !after.startsWith("\r\n") && !after.startsWith('\n')) return false;
        if (headingEnd)
            *headingEnd = start + length + (after.startsWith("\r\n") ? 2 : after.isEmpty() ? 0 : 1);
        return true;
    };
    // The unevented heading is a prefix of the full one; the line-end check keeps a full heading
    // from matching it.
    for (const CsvStyle style :
         {CsvStyle(CsvStyle::Kind::CommaPoint), CsvStyle(CsvStyle::Kind::SemicolonComma)}) {
        const QByteArray &h = headingOf(style);
        if (rest.startsWith(h) && endsThere(h.size())) return Kind{Layout::Current, style, h};
        const QByteArray &u = uneventedHeadingOf(style);
        if (rest.startsWith(u) && endsThere(u.size())) return Kind{Layout::Unevented, style, u};
    }
    if (rest.startsWith(kOlderHeading) && endsThere(kOlderHeading.size()))
        return Kind{Layout::Older, CsvStyle(), kOlderHeading};
    return std::nullopt;
}

} // namespace

bool looksLikeOne(const QByteArray &bytes)
{
    return kindOf(bytes).has_value();
}

std::optional<CsvStyle> styleOf(const QByteArray &bytes)
{
    const std::optional<Kind> kind = kindOf(bytes);
    // Only the current layout gives a style; the older and unevented layouts can still be read but
    // give none.
    if (!kind || kind->layout != Layout::Current) return std::nullopt;
    return kind->style;
}

namespace {

// Splits RFC 4180 records off the bytes one at a time; CR LF or a bare LF ends a record.
class Records
{
public:
    Records(const QByteArray &bytes, qsizetype from, char separator)
        : m_bytes(bytes), m_pos(from), m_separator(separator)
    {
    }

    // False at the end; `error` tells a broken quote.
    bool next(QList<QByteArray> &fields, QString &error)
    {
        fields.clear();
        if (m_pos >= m_bytes.size()) return false;
        // m_line also counts line breaks inside quotes, so error lines match the lines of the
        // file.
        ++m_line;
        m_firstLine = m_line;
        QByteArray field;
        bool quoted = false;
        bool wasQuoted = false;
        const qsizetype n = m_bytes.size();
        while (m_pos < n) {
            const char c = m_bytes[m_pos++];
            // Inside quotes every byte but a quote is kept, line breaks included; a doubled quote
            // is one quote.
            if (quoted) {
                if (c == '"') {
                    if (m_pos < n && m_bytes[m_pos] == '"') {
                        field += '"';
                        ++m_pos;
                    } else {
                        // wasQuoted stays true, so only a separator or a line end may follow the
                        // closing quote.
                        quoted = false;
                    }
                } else {
                    if (c == '\n') ++m_line;
                    field += c;
                }
                continue;
            }
            if (c == m_separator) {
                fields.append(field);
                field.clear();
                wasQuoted = false;
            } else if (c == '"') {
                // A quote counts only at a field's start, and a field that was quoted and closed
                // may not open again.
                if (!field.isEmpty() || wasQuoted) {
                    error = QStringLiteral("a quote inside a field that does not start with one");
                    // True with `error` set lets the caller report the line; the position is left
                    // inside the record.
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
        // A last record with no line break still counts, but an open quote there is an error.
        if (quoted) {
            error = QStringLiteral("a quoted field that never ends");
            return true;
        }
        fields.append(field);
        return true;
    }
    // The line the last record began on, the heading being line 1.
    int line() const { return m_firstLine; }

private:
    // Refers to the caller's bytes, which must outlive this object.
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
    char m_separator;
    int m_line = 1;
    int m_firstLine = 1;
};

bool digits(const QByteArray &text, qsizetype from, qsizetype count, int &value)
{
    // Exactly `count` decimal digits, or false when the text is too short or any byte is not a
    // digit.
    if (from + count > text.size()) return false;
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// "±HH:MM" from `pos` to the end, or "Z".
std::optional<int> parseOffset(const QByteArray &t, qsizetype pos)
{
    // The offset must end the text: "+01:30" gives 5400, "-00:45" gives -2700, "Z" gives 0.
    // "+24:00" or trailing text gives none.
    if (t.size() == pos + 1 && t[pos] == 'Z') return 0;
    int oh, om;
    if (pos + 6 != t.size() || (t[pos] != '+' && t[pos] != '-') || !digits(t, pos + 1, 2, oh) ||
        t[pos + 3] != ':' || !digits(t, pos + 4, 2, om) || oh > 23 || om > 59)
        return std::nullopt;
    return (oh * 3600 + om * 60) * (t[pos] == '-' ? -1 : 1);
}

struct WallTime
{
    QDate date;
    QTime time;
    std::optional<int> offset; // seconds east of UTC, when the time carried one
};

// yyyy-MM-ddTHH:mm:ss[.fff], then an offset (±HH:MM or Z) when `withOffset`.
std::optional<WallTime> parseTime(const QByteArray &t, bool withOffset)
{
    int year, month, day, hour, minute, second;
    // The size check comes right after the year, before any index past 3 is read; a space may
    // stand for the T.
    if (!digits(t, 0, 4, year) || t.size() < 19 || t[4] != '-' || !digits(t, 5, 2, month) ||
        t[7] != '-' || !digits(t, 8, 2, day) || (t[10] != 'T' && t[10] != ' ') ||
        !digits(t, 11, 2, hour) || t[13] != ':' || !digits(t, 14, 2, minute) || t[16] != ':' ||
        !digits(t, 17, 2, second))
        return std::nullopt;
    qsizetype pos = 19;
    int msec = 0;
    // A fraction after a point or comma. Digits past the third add nothing because place falls to
    // 0: ".5" gives 500 ms, ".2345" gives 234.
    if (pos < t.size() && (t[pos] == '.' || t[pos] == ',')) {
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
    // Out-of-range parts such as month 13 make an invalid QDate or QTime, refused below.
    WallTime out{QDate(year, month, day), QTime(hour, minute, second, msec), std::nullopt};
    // The older layout carries the offset in the time cell; the current one has it in its own
    // cell, so there the time must end after its fraction.
    if (withOffset) {
        out.offset = parseOffset(t, pos);
        if (!out.offset) return std::nullopt;
    } else if (pos != t.size()) {
        return std::nullopt;
    }
    if (!out.date.isValid() || !out.time.isValid()) return std::nullopt;
    return out;
}

// A plain number: optional minus, digits, optional decimal mark and digits. None for an empty
// field.
bool parseNumber(const QByteArray &text, char mark, std::optional<double> &value)
{
    value.reset();
    // An empty field is accepted as none, which read takes as an overload or an unshown value.
    // "1e3", "+1", ".5" and "5." are refused.
    if (text.isEmpty()) return true;
    qsizetype i = text.startsWith('-') ? 1 : 0;
    const qsizetype intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == intStart) return false;
    if (i < text.size() && text[i] == mark) {
        const qsizetype fracStart = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == fracStart) return false;
    }
    if (i != text.size()) return false;
    bool ok = false;
    value = mark == '.' ? text.toDouble(&ok) : QByteArray(text).replace(mark, '.').toDouble(&ok);
    return ok;
}

// A text the display can show, from a short list: one string shared by every record.
class Texts
{
public:
    // find compares UTF-8 bytes and returns a pointer into this list, so every record shares one
    // QString for each text.
    explicit Texts(const QStringList &texts)
    {
        for (const QString &t : texts)
            m_texts.append({t.toUtf8(), t});
    }
    const QString *find(const QByteArray &bytes) const
    {
        for (const auto &[utf8, text] : m_texts)
            if (utf8 == bytes) return &text;
        return nullptr;
    }

private:
    QList<std::pair<QByteArray, QString>> m_texts;
};

const Texts &typeTexts()
{
    // Built once, from type codes 0 to 7.
    static const Texts texts([] {
        QStringList list;
        for (int code = 0; code <= 7; ++code)
            list << TypeTextForCode(code);
        return list;
    }());
    return texts;
}

// The signs a frame can show; the older layout also wrote the panel's sign before any frame
// showed one, and nothing at all.
const Texts &unitTexts(Layout layout)
{
    static const auto signs = [] {
        QStringList list;
        for (int code = 1; code <= 3; ++code)
            list << *UnitSignForCode(code);
        return list;
    }();
    // The signs of codes 1 to 3 and an empty text; the older set also accepts kInitialUnitText.
    static const Texts current(signs + QStringList{QString()});
    static const Texts older(signs + QStringList{kInitialUnitText, QString()});
    return layout == Layout::Older ? older : current;
}

} // namespace

ReadResult read(const QByteArray &bytes, const QLocale &locale, qsizetype keepLast,
                const QString &unitBefore)
{
    ReadResult result;
    const auto refuse = [&result](int line, const QString &why) {
        result.error = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(why) : why;
        result.records.clear();
        result.total = 0;
        return result;
    };
    qsizetype headingEnd = 0;
    const std::optional<Kind> kind = kindOf(bytes, &headingEnd);
    // The message names the heading of a default-made style.
    if (!kind)
        return refuse(0, QStringLiteral("it does not start with the heading %1")
                             .arg(QString::fromLatin1(headingOf(CsvStyle()))));
    const bool older = kind->layout == Layout::Older;
    // The number of fields a line must have: 7 in the older layout, 9 without events, 10
    // otherwise.
    const qsizetype columns = older                               ? 7
                              : kind->layout == Layout::Unevented ? qsizetype(Event)
                                                                  : qsizetype(kColumns.size());
    const char mark = kind->style.decimalMark();
    const Texts &units = unitTexts(kind->layout);
    // The unit carried in from before, used until a line shows one.
    result.unitShown = unitBefore;
    Records records(bytes, headingEnd, kind->style.separator());
    QList<QByteArray> fields;
    QString error;
    // Slots reused round the ring, so a long file costs no more memory than a log.
    std::vector<DataRecord> ring;
    // A keepLast below 1 still keeps one reading.
    const qsizetype keep = std::max<qsizetype>(keepLast, 1);
    // The reserve is capped by a rough line count of one per 40 bytes, so a small file with a
    // large keepLast allocates little.
    ring.reserve(std::size_t(std::min<qsizetype>(keep, bytes.size() / 40 + 1)));
    while (records.next(fields, error)) {
        const int lineNo = records.line();
        if (!error.isEmpty()) return refuse(lineNo, error);
        // A last line ending in CR LF leaves nothing behind; a blank line is no reading.
        if (fields.size() == 1 && fields[0].isEmpty()) continue;
        if (fields.size() != columns)
            return refuse(lineNo, QStringLiteral("%1 fields where there should be %2")
                                      .arg(fields.size())
                                      .arg(columns));
        // The earlier layouts' columns where this one has them.
        const auto field = [&](Column c) -> const QByteArray & {
            static const QByteArray none;
            // Older positions of each Column: time 0, reading 1, type 2 (its "function" cell),
            // main 3, second 4, unit 5, flags 6; -1 reads as an empty cell.
            constexpr int kOlderColumn[] = {0, -1, 1, 2, -1, 3, 4, 5, 6, -1};
            // In the unevented layout fields.size() is 9, so Event lies past the end and reads as
            // empty.
            if (!older) return c < fields.size() ? fields[c] : none;
            return kOlderColumn[c] < 0 ? none : fields[kOlderColumn[c]];
        };
        DataRecord r;
        DisplayMarks &m = r.Marks;
        // Every record read here gets known marks, whatever layout the file has.
        m.known = true;
        if (!field(Time).isEmpty()) {
            // Older times must carry their offset; current ones must not, as the offset has its
            // own cell.
            const std::optional<WallTime> when = parseTime(field(Time), older);
            if (!when) return refuse(lineNo, QStringLiteral("the time is not an ISO 8601 time"));
            std::optional<int> offset = when->offset;
            // An empty offset cell leaves the arrival in local time, marked as having no known
            // offset.
            if (!older && !field(Offset).isEmpty()) {
                offset = parseOffset(field(Offset), 0);
                if (!offset)
                    return refuse(lineNo,
                                  QStringLiteral("the offset from UTC is not one like +01:00"));
            }
            m.offsetKnown = offset.has_value();
            r.Arrival = offset ? QDateTime(when->date, when->time, Qt::OffsetFromUTC, *offset)
                               : QDateTime(when->date, when->time, Qt::LocalTime);
        }
        // A line of its own for an event: no reading number, the words in the last cell.
        if (field(Reading).isEmpty() && !field(Event).isEmpty()) {
            if (!LineScan::IsOneLineText(field(Event)))
                return refuse(lineNo, QStringLiteral("the event is not one line of text"));
            // `after` is the count of readings so far, so the event follows the last of them; its
            // time may be invalid.
            result.events.append({result.total, r.Arrival,
                                  CsvField::restored(QString::fromUtf8(field(Event))),
                                  m.offsetKnown});
            continue;
        }
        // TimeText only for a known arrival; otherwise it stays empty.
        if (r.Arrival.isValid()) r.TimeText = RecordTimeText(r.Arrival, locale);
        bool numberOk = false;
        // The number is only checked; records are renumbered from 1 at the end.
        const qlonglong reading = field(Reading).toLongLong(&numberOk);
        if (!numberOk || reading < 0)
            return refuse(lineNo, QStringLiteral("the reading number is not a number"));
        std::optional<double> main, second;
        if (!parseNumber(field(Main), mark, main) || !parseNumber(field(Second), mark, second))
            return refuse(lineNo, QStringLiteral("a value is not a plain number"));
        const QString *type = typeTexts().find(field(Type));
        if (!type) return refuse(lineNo, QStringLiteral("the type is none a meter shows"));
        const QString *unit = units.find(field(Unit));
        if (!unit) return refuse(lineNo, QStringLiteral("the unit is none a meter shows"));
        r.FuncText = *type;
        // A current line with an empty unit cell keeps the unit carried from earlier lines. An
        // older line always sets it, even to empty or to the panel's sign.
        m.unitShown = !unit->isEmpty() && *unit != kInitialUnitText;
        if (m.unitShown || older) result.unitShown = *unit;
        r.UnitText = result.unitShown;
        if (!older) {
            // An empty function cell leaves T1 with singleInput false, the mark of a two-input
            // function the file did not name; the name T1 itself means a single input.
            if (!field(Function).isEmpty()) {
                const std::optional<InputFunction> function =
                    InputFunctionFromName(QString::fromLatin1(field(Function)));
                if (!function)
                    return refuse(lineNo, QStringLiteral("the input function is none a meter "
                                                         "shows"));
                m.function = *function;
                m.singleInput = *function == InputFunction::T1;
            }
        }
        // A statistic flag is accepted only while none is set, so a second one is refused as
        // unknown; T1 is a flag only in the older layout.
        for (const QByteArray &flag : field(Flags).split(' ')) {
            if (flag.isEmpty()) continue;
            if (flag == "HOLD")
                m.hold = true;
            else if (flag == "MEM")
                m.mem = true;
            else if (flag == "T1" && older)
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
        // Whether a second value was shown decides whether an empty second cell is an overload or
        // no value at all.
        const bool secondShown = IndicatorsFor(m.statMode, m.singleInput).second;
        m.mainOverload = !main;
        m.secondOverload = secondShown && !second;
        r.Value = main.value_or(0);
        r.SecondValue = second.value_or(0);
        // DataText is rebuilt as "main/second", with "OL" for an overload and nothing for an
        // unshown second: an overloaded main with no second shown gives "OL/".
        const QString mainText = main ? FormatTenths(*main, locale) : QStringLiteral("OL");
        const QString secondText = second ? FormatTenths(*second, locale)
                                          : (secondShown ? QStringLiteral("OL") : QString());
        r.DataText = mainText + QLatin1Char('/') + secondText;
        ++result.total;
        // The ring fills up to `keep`, then each reading overwrites slot (total-1) % keep, the
        // oldest. With keep 3, five readings leave slots holding 4, 5, 3.
        if (qsizetype(ring.size()) < keep)
            ring.push_back(std::move(r));
        else
            ring[std::size_t((result.total - 1) % keep)] = std::move(r);
    }
    // The events of the readings kept, counted from the first of them; at most as many as a
    // log keeps, the last.
    const qint64 dropped = result.total - qint64(ring.size());
    DropEventsBefore(result.events, dropped);
    // `after` is rebased to count from the first reading kept.
    for (RunEvent &event : result.events)
        event.after -= dropped;
    // Oldest first: the ring's start is where the next reading would have gone.
    const std::size_t start = qsizetype(ring.size()) < keep ? 0 : std::size_t(result.total % keep);
    result.records.reserve(qsizetype(ring.size()));
    // With slots 4, 5, 3 and total 5, start is 5 % 3 = 2, giving 3, 4, 5.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        result.records.append(std::move(ring[(start + i) % ring.size()]));
        // Renumbered 1, 2, … in file order, whatever the reading cells said.
        result.records.back().No = std::int32_t(result.records.size());
    }
    return result;
}

StreamReader::StreamReader(QByteArray heading, QLocale locale, Take take)
    : m_heading(std::move(heading)), m_locale(std::move(locale)), m_take(std::move(take))
{
    // The heading must end its own line so the batch's first line starts a new record; a heading
    // already ending in LF is left as it is.
    if (!m_heading.endsWith('\n')) m_heading += "\r\n";
}

bool StreamReader::add(QByteArrayView line, qint64 lineNo)
{
    // The file's line number of the batch's first line, used for errors.
    if (m_lines == 0) m_firstLine = lineNo;
    m_batch += line;
    m_batch += '\n';
    // A batch is read as soon as it holds kBatchLines lines; false means a bad line or a refusal
    // from m_take.
    return ++m_lines < kBatchLines || readBatch();
}

bool StreamReader::finish()
{
    // Nothing pending is fine; otherwise the rest is read as a last, shorter batch.
    return m_lines == 0 || readBatch();
}

bool StreamReader::readBatch()
{
    // keepLast kBatchLines keeps every reading of the batch, and m_unitShown carries the unit
    // across batches. Each batch's records are numbered from 1, and its events count readings from
    // the batch's first.
    ReadResult read = SpreadsheetCsv::read(m_heading + m_batch, m_locale, kBatchLines, m_unitShown);
    m_batch.clear();
    m_lines = 0;
    if (!read.ok()) {
        // "line N: why", N counted from the heading the batch was given.
        static const QRegularExpression where(QStringLiteral("^line (\\d+): (.*)$"));
        const QRegularExpressionMatch match = where.match(read.error);
        m_badLine =
            match.hasMatch() ? m_firstLine + match.captured(1).toLongLong() - 2 : m_firstLine;
        m_badWhy = match.hasMatch() ? match.captured(2) : read.error;
        return false;
    }
    m_unitShown = read.unitShown;
    // m_take's answer decides whether reading goes on.
    return m_take(read);
}

} // namespace SpreadsheetCsv
