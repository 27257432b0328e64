#include "runfile.h"

#include "linescan.h"
#include "savedrun.h"
#include "spreadsheetcsv.h"
#include "usertexts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kMaxLine = 4096;

// The spreadsheet-ready file from its second line on, a batch at a time through its reader.
void StreamSpreadsheetCsv(int fd, const QByteArray &heading, RunFileResult &out,
                          const std::atomic<bool> *cancelled, qint64 maxReadings)
{
    // Only the present layout has events' lines.
    const std::optional<CsvStyle> eventStyle = SpreadsheetCsv::styleOf(heading);
    SpreadsheetCsv::StreamReader reader(heading, QLocale::c(),
                                        [&](SpreadsheetCsv::ReadResult &read) {
                                            for (const DataRecord &record : read.records)
                                                out.series.append(RunReadingOf(record));
                                            return !(cancelled && cancelled->load());
                                        });
    qint64 lineNo = 1;
    const auto take = [&](QByteArrayView line, LineScan::Shape shape, const LineScan::Place &) {
        ++lineNo;
        if (shape == LineScan::Shape::TooLong) {
            out.refusal = UserText::NotAReading(lineNo, UserText::kLineTooLong);
            return false;
        }
        const QByteArrayView text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.isEmpty()) return true;
        // An event's line is no reading (the reader checks it all the same).
        if (!eventStyle || !SpreadsheetCsv::isEventLine(text, *eventStyle)) ++out.found;
        // Past the readings kept, the rest are only counted.
        if (out.series.size() + reader.waiting() >= maxReadings) return true;
        return reader.add(text, lineNo);
    };
    LineScan::ForEachLine(
        fd, 0, kMaxLine,
        [&](QByteArrayView line, LineScan::Shape shape, const LineScan::Place &place) {
            // The heading was read already.
            return place.offset == 0 || take(line, shape, place);
        });
    if (out.refusal.isEmpty()) reader.finish();
    if (reader.badLine() > 0)
        out.refusal = UserText::NotAReading(reader.badLine(), reader.badWhy());
    if (cancelled && cancelled->load()) out.cancelled = true;
    if (out.refusal.isEmpty() && out.found == 0) out.refusal = UserText::kHoldsNoReadings;
}

} // namespace

RunFileResult ReadRunForViewing(const QString &path, const std::atomic<bool> *cancelled,
                                qint64 maxReadings)
{
    RunFileResult out;
    // Not blocking: a named pipe must not hold the reading up; it is refused as Open... does.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        out.refusal = QString::fromLocal8Bit(std::strerror(errno)) + u'.';
        return out;
    }
    QByteArray heading;
    LineScan::ForEachLine(
        fd, 0, kMaxLine, [&](QByteArrayView line, LineScan::Shape shape, const LineScan::Place &) {
            if (shape != LineScan::Shape::TooLong)
                heading = (line.endsWith('\r') ? line.chopped(1) : line).toByteArray();
            return false;
        });
    struct stat st
    {
    };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && SpreadsheetCsv::looksLikeOne(heading)) {
        // A line is some 50 bytes: the columns are made about as long as they need to be.
        out.series.reserve(std::min<qint64>(st.st_size / 48 + 1, maxReadings));
        StreamSpreadsheetCsv(fd, heading, out, cancelled, maxReadings);
    } else {
        // The kinds a log is saved as hold a log's worth; Open... reads them.
        const SavedRun run = ReadSavedRun(fd);
        out.refusal = run.refusal;
        out.found = run.found;
        out.series.reserve(run.records.size());
        for (const DataRecord &record : run.records)
            out.series.append(RunReadingOf(record));
    }
    ::close(fd);
    if (!out.refusal.isEmpty()) out.series.clear();
    return out;
}
