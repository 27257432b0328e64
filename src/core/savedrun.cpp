/*
 * Reads a saved run line by line from a file descriptor, and its first line decides the kind. A
 * spreadsheet-ready CSV goes to SpreadsheetCsv::StreamReader a batch at a time. Text report and
 * export CSV lines are parsed here into DataRecords, whose fields must match texts the receive
 * cycle writes. Readings pass through a LastKept buffer of MaxLogSize, and the events are moved to
 * count among the readings kept. One bad line refuses the whole file and names its line.
 * TakeIntoLog then copies readings into the shared state.
 */
#include "savedrun.h"

#include "csvfield.h"
#include "datatext.h"
#include "lastkept.h"
#include "linescan.h"
#include "meterframe.h"
#include "spreadsheetcsv.h"
#include "textreport.h"
#include "timetext.h"
#include "usertexts.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A reading's line is far shorter; a longer one is no reading.
constexpr qsizetype kMaxLine = 4096;
// An export CSV's first line must hold exactly these five headings, in this order.
const QStringList kCsvHeadings = {QStringLiteral("NO."), QStringLiteral("FUNC"),
                                  QStringLiteral("DATA"), QStringLiteral("UNIT"),
                                  QStringLiteral("TIME")};

QByteArrayView WithoutCr(QByteArrayView line)
{
    // Lines written with CRLF end in '\r', which would spoil the last field.
    return line.endsWith('\r') ? line.chopped(1) : line;
}

QList<QByteArrayView> TabItems(QByteArrayView line)
{
    // Every tab ends an item and empty items are kept: "a\t\tb" gives three items, and an empty
    // line gives one empty item.
    QList<QByteArrayView> items;
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = line.indexOf('\t', start);
        if (tab < 0) break;
        items.append(line.sliced(start, tab - start));
        start = tab + 1;
    }
    items.append(line.sliced(start));
    return items;
}

// The texts the receive cycle can have put into a record.
bool IsTypeText(const QString &text)
{
    // Built once on first use; a function-local static is initialised only once, even across
    // threads.
    static const QStringList types = [] {
        QStringList list;
        for (int code = 0; code <= 7; ++code)
            list << TypeTextForCode(code);
        return list;
    }();
    return types.contains(text);
}

bool IsUnitText(const QString &text)
{
    static const QStringList units = [] {
        QStringList list{kInitialUnitText};
        for (int code = 1; code <= 3; ++code)
            list << *UnitSignForCode(code);
        return list;
    }();
    return units.contains(text);
}

std::optional<DataRecord> RecordFromItems(const QList<QByteArrayView> &items, bool csv)
{
    // A record needs exactly five one-line fields and a number of at least 1.
    if (items.size() != 5) return std::nullopt;
    for (const QByteArrayView item : items)
        if (!LineScan::IsOneLineText(item)) return std::nullopt;
    bool ok = false;
    const int no = items[0].toInt(&ok);
    if (!ok || no < 1) return std::nullopt;
    // The CSV's texts with the apostrophe that kept a spreadsheet from running them taken off.
    const auto text = [csv](QByteArrayView item) {
        const QString t = QString::fromUtf8(item);
        return csv ? CsvField::restored(t) : t;
    };
    DataRecord record;
    record.No = no;
    record.FuncText = text(items[1]);
    record.DataText = text(items[2]);
    record.UnitText = text(items[3]);
    record.TimeText = text(items[4]);
    const std::optional<double> value = ValueFromDataText(record.DataText);
    // The time is "date\time" in the locale's forms, which the file does not name.
    if (!value || !IsTypeText(record.FuncText) || !IsUnitText(record.UnitText) ||
        !record.TimeText.contains(u'\\'))
        return std::nullopt;
    record.Value = *value;
    return record;
}

// One CSV line's fields (RFC 4180; a field holds no line break here); none when a quote is
// out of place.
std::optional<QList<QByteArray>> CsvFields(QByteArrayView line)
{
    QList<QByteArray> fields;
    qsizetype i = 0;
    for (;;) {
        QByteArray field;
        // A quoted field may hold commas; after its closing quote only a comma or the line's end
        // may follow.
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                const qsizetype quote = line.indexOf('"', i);
                if (quote < 0) return std::nullopt; // the closing quote is missing
                field += line.sliced(i, quote - i);
                i = quote + 1;
                // In "a""b",c the first field becomes a"b and the second c.
                if (i < line.size() && line[i] == '"') { // a doubled quote stands for one
                    field += '"';
                    ++i;
                    continue;
                }
                break;
            }
            if (i < line.size() && line[i] != ',') return std::nullopt;
        } else {
            const qsizetype comma = line.indexOf(',', i);
            const qsizetype end = comma < 0 ? line.size() : comma;
            field = line.sliced(i, end - i).toByteArray();
            if (field.contains('"')) return std::nullopt;
            i = end;
        }
        fields.append(std::move(field));
        // A trailing comma gives one more, empty field: "a," yields "a" and "".
        if (i >= line.size()) return fields;
        ++i; // the comma
    }
}

// An event's line after a text report's readings: the reading it came after, the time text,
// the words.
std::optional<RunEvent> EventFromReportLine(QByteArrayView line, TimeTextReader &times)
{
    const QList<QByteArrayView> items = TabItems(WithoutCr(line));
    // The time text may be empty, giving a null time. A time that has a backslash but does not
    // read also gives a null time, and the line is still taken.
    if (items.size() != 3 || items[2].isEmpty()) return std::nullopt;
    for (const QByteArrayView item : items)
        if (!LineScan::IsOneLineText(item)) return std::nullopt;
    bool ok = false;
    const qint64 after = items[0].toLongLong(&ok);
    if (!ok || after < 0) return std::nullopt;
    const QString timeText = QString::fromUtf8(items[1]);
    if (!timeText.isEmpty() && !timeText.contains(u'\\')) return std::nullopt;
    const QDateTime time =
        timeText.isEmpty() ? QDateTime() : times.read(timeText).value_or(QDateTime());
    return RunEvent{after, time, QString::fromUtf8(items[2]), false};
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

void TakeIntoLog(SharedState &state, const QList<DataRecord> &records)
{
    // Records beyond MaxLogSize are left out (the first ones are taken). The store is only grown
    // here, and every record is renumbered from 1.
    state.clearLog();
    const qsizetype count = qMin<qsizetype>(records.size(), MaxLogSize);
    if (state.DataRecords.size() < std::size_t(count)) state.DataRecords.resize(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        DataRecord &slot = state.DataRecords[std::size_t(i)];
        slot = records.at(i);
        slot.No = std::int32_t(i + 1);
    }
    state.DataCount = std::int32_t(count);
    state.Browsing = false;
    FollowNewestPage(state);
}

std::optional<double> ValueFromDataText(QStringView dataText)
{
    const std::optional<DataTextParts> parts = ParseDataText(dataText);
    if (!parts) return std::nullopt;
    // Whole tenths divided once, as the meter's raw value was: the same double the live
    // reading held.
    return parts->mainTenths ? double(*parts->mainTenths) / 10.0 : 0.0;
}

std::optional<double> SecondValueFromDataText(QStringView dataText)
{
    const std::optional<DataTextParts> parts = ParseDataText(dataText);
    if (!parts || !parts->secondTenths) return std::nullopt;
    return double(*parts->secondTenths) / 10.0;
}

std::optional<DataRecord> RecordFromReportLine(QByteArrayView line)
{
    return RecordFromItems(TabItems(WithoutCr(line)), false);
}

std::optional<DataRecord> RecordFromCsvLine(QByteArrayView line)
{
    // The views point into *fields, which outlives RecordFromItems.
    const std::optional<QList<QByteArray>> fields = CsvFields(WithoutCr(line));
    if (!fields) return std::nullopt;
    QList<QByteArrayView> items;
    for (const QByteArray &field : *fields)
        items.append(field);
    return RecordFromItems(items, true);
}

SavedRun ReadSavedRun(const QString &path, const ReadProgress &progress)
{
    // Not blocking: a named pipe must not hold the program up; it is refused below.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        SavedRun out;
        out.refusal = SystemReason(errno) + u'.';
        return out;
    }
    SavedRun out = ReadSavedRun(fd, progress);
    ::close(fd);
    return out;
}

SavedRun ReadSavedRun(int fd, const ReadProgress &progress)
{
    SavedRun out;
    struct stat st
    {
    };
    // Refusals come in order: stat failure, folder, other non-regular file, empty file.
    if (::fstat(fd, &st) != 0) {
        out.refusal = SystemReason(errno) + u'.';
        return out;
    }
    if (S_ISDIR(st.st_mode)) {
        out.refusal = UserText::kIsAFolder;
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.refusal = UserText::kNotARegularFile;
        return out;
    }
    if (st.st_size == 0) {
        out.refusal = UserText::kIsEmpty;
        return out;
    }

    // Only the newest MaxLogSize readings stay, while found counts every reading in the file.
    LastKept<DataRecord> kept(MaxLogSize);
    const auto keep = [&](DataRecord &&record) {
        kept.add(std::move(record));
        ++out.found;
    };
    qint64 lineNo = 0;
    qint64 badLine = 0;
    QString badWhy;
    bool cancelled = false;
    // Told a few hundred times over the file, however long it is.
    const qint64 progressStep = std::max<qint64>(64 * 1024, st.st_size / 500);
    qint64 nextProgress = progressStep;
    // The older files' times, in the forms of the locale they were written in.
    TimeTextReader times;
    // The spreadsheet-ready file goes to its own reader a batch at a time.
    static_assert(SpreadsheetCsv::StreamReader::kBatchLines < MaxLogSize);
    std::optional<SpreadsheetCsv::StreamReader> spreadsheet;
    // A batch's events count readings within that batch. Adding found before the batch's readings
    // are kept makes the counts file-wide. Events before the oldest reading that can still be kept
    // are then dropped.
    const auto takeBatch = [&](SpreadsheetCsv::ReadResult &read) {
        for (RunEvent &event : read.events) {
            event.after += out.found;
            out.events.append(std::move(event));
        }
        for (DataRecord &record : read.records)
            keep(std::move(record));
        DropEventsBefore(out.events, out.found - MaxLogSize);
        return true;
    };
    // Takes the reader's bad line and reason; returning false stops the scan.
    const auto refusedBy = [&](const SpreadsheetCsv::StreamReader &reader) {
        badLine = reader.badLine();
        badWhy = reader.badWhy();
        return false;
    };
    // A text report's events follow its readings after an empty line.
    bool reportEvents = false;
    const auto take = [&](QByteArrayView line, LineScan::Shape shape, const LineScan::Place &at) {
        ++lineNo;
        // Progress is checked before the line is handled; a false from the callback stops
        // ForEachLine.
        if (progress && at.offset >= nextProgress) {
            nextProgress = at.offset + progressStep;
            if (!progress(at.offset, st.st_size)) {
                cancelled = true;
                return false;
            }
        }
        if (shape == LineScan::Shape::TooLong) {
            badLine = lineNo;
            return false;
        }
        if (lineNo == 1) {
            // The UTF-8 byte-order mark is only looked for on the first line.
            if (line.startsWith("\xEF\xBB\xBF")) line = line.sliced(3); // a spreadsheet's mark
            const QList<QByteArrayView> items = TabItems(WithoutCr(line));
            const std::optional<QList<QByteArray>> headings = CsvFields(WithoutCr(line));
            // The spreadsheet form is tried first, then a tab-split report title of three items,
            // then the exact CSV headings. Any other first line stops the scan, and the file is
            // refused as no saved run.
            if (SpreadsheetCsv::looksLikeOne(WithoutCr(line).toByteArray())) {
                out.kind = SavedRun::Kind::SpreadsheetCsv;
                spreadsheet.emplace(WithoutCr(line).toByteArray(), QLocale(), takeBatch);
            } else if (items.size() == 3 && (items[0] == kReportTitle.toUtf8() ||
                                             items[0] == kLoggerReportTitle.toUtf8())) {
                out.kind = SavedRun::Kind::TextReport;
                // The date the report was written in: the readings' times come before it.
                times.takeReportDate(QString::fromUtf8(items[1]), QString::fromUtf8(items[2]));
            } else if (headings && headings->size() == kCsvHeadings.size() &&
                       std::equal(
                           headings->begin(), headings->end(), kCsvHeadings.begin(),
                           [](const QByteArray &a, const QString &b) { return a == b.toUtf8(); })) {
                out.kind = SavedRun::Kind::ExportCsv;
            }
            return out.kind != SavedRun::Kind::None;
        }
        // From the second line on, the spreadsheet reader takes every line itself.
        if (spreadsheet) return spreadsheet->add(line, lineNo) || refusedBy(*spreadsheet);
        // The report's second line is empty.
        if (out.kind == SavedRun::Kind::TextReport && lineNo == 2) {
            if (WithoutCr(line).isEmpty()) return true;
            badLine = lineNo;
            return false;
        }
        // The first empty line after at least one reading starts the events. An empty line before
        // any reading goes on to record parsing and is refused.
        if (out.kind == SavedRun::Kind::TextReport && !reportEvents && out.found > 0 &&
            WithoutCr(line).isEmpty()) {
            reportEvents = true;
            return true;
        }
        if (reportEvents) {
            std::optional<RunEvent> event = EventFromReportLine(line, times);
            if (!event) {
                badLine = lineNo;
                return false;
            }
            // An event after reading 900 with only 850 found so far is put after 850.
            event->after = std::min(event->after, out.found);
            out.events.append(std::move(*event));
            DropEventsBefore(out.events, out.found - MaxLogSize);
            return true;
        }
        std::optional<DataRecord> record = out.kind == SavedRun::Kind::TextReport
                                               ? RecordFromReportLine(line)
                                               : RecordFromCsvLine(line);
        if (!record) {
            badLine = lineNo;
            return false;
        }
        // A time text that does not read leaves Arrival as the record had it.
        if (const std::optional<QDateTime> when = times.read(record->TimeText))
            record->Arrival = *when;
        keep(std::move(*record));
        return true;
    };
    LineScan::ForEachLine(fd, 0, kMaxLine, take);
    // finish() runs only after a clean, uncancelled scan. It may still refuse the file at its end.
    if (spreadsheet && badLine == 0 && !cancelled && !spreadsheet->finish())
        refusedBy(*spreadsheet);

    if (cancelled) {
        // A cancelled read keeps nothing, not even the kind.
        out = SavedRun();
        out.cancelled = true;
        out.refusal = UserText::kOpeningCancelled;
        return out;
    }
    if (out.kind == SavedRun::Kind::None) {
        out.refusal = UserText::kNoSavedRun;
        return out;
    }
    // Any bad line throws away every reading and event found; records is still empty at this
    // point.
    if (badLine > 0) {
        out.kind = SavedRun::Kind::None;
        out.found = 0;
        out.events.clear();
        out.refusal = badWhy.isEmpty() ? UserText::NotAReading(badLine)
                                       : UserText::NotAReading(badLine, badWhy);
        return out;
    }
    if (out.found == 0) {
        out.kind = SavedRun::Kind::None;
        out.events.clear();
        out.refusal = UserText::kHoldsNoReadings;
        return out;
    }
    // The events counted among the readings kept.
    const qint64 dropped = out.found - qint64(kept.size());
    for (RunEvent &event : out.events)
        event.after -= dropped;
    // Numbered as the log numbers them.
    std::vector<DataRecord> last = kept.takeInOrder();
    out.records.reserve(qsizetype(last.size()));
    for (std::size_t i = 0; i < last.size(); ++i) {
        // The file's own numbers are replaced by 1, 2, 3... from the oldest reading kept.
        last[i].No = std::int32_t(i + 1);
        out.records.append(std::move(last[i]));
    }
    return out;
}
