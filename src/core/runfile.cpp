#include "runfile.h"

#include "linescan.h"
#include "savedrun.h"
#include "spreadsheetcsv.h"
#include "usertexts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kMaxLine = 4096;
constexpr qsizetype kBatchLines = 20000;

// The spreadsheet-ready file from its second line on, a batch at a time through its reader.
void StreamSpreadsheetCsv(int fd, const QByteArray &heading, RunFileResult &out,
                          const std::atomic<bool> *cancelled, qint64 maxReadings)
{
    // Only the present layout has events' lines.
    const std::optional<CsvStyle> eventStyle = SpreadsheetCsv::styleOf(heading);
    QByteArray batch;
    qsizetype batchLines = 0;
    qint64 lineNo = 1;
    qint64 batchFirstLine = 0;
    const auto readBatch = [&] {
        const SpreadsheetCsv::ReadResult read =
            SpreadsheetCsv::read(heading + '\n' + batch, QLocale::c(), kBatchLines);
        batch.clear();
        batchLines = 0;
        if (!read.ok()) {
            // "line N: why", N counted from the heading the batch was given.
            static const QRegularExpression where(QStringLiteral("^line (\\d+): (.*)$"));
            const QRegularExpressionMatch match = where.match(read.error);
            out.refusal =
                match.hasMatch()
                    ? UserText::NotAReading(batchFirstLine + match.captured(1).toLongLong() - 2,
                                            match.captured(2))
                    : read.error;
            return false;
        }
        for (const DataRecord &record : read.records)
            out.series.append(RunReadingOf(record));
        return !(cancelled && cancelled->load());
    };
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
        if (out.series.size() + batchLines >= maxReadings) return true;
        if (batch.isEmpty()) batchFirstLine = lineNo;
        batch += text;
        batch += '\n';
        return ++batchLines < kBatchLines || readBatch();
    };
    LineScan::ForEachLine(
        fd, 0, kMaxLine,
        [&](QByteArrayView line, LineScan::Shape shape, const LineScan::Place &place) {
            // The heading was read already.
            return place.offset == 0 || take(line, shape, place);
        });
    if (out.refusal.isEmpty() && !batch.isEmpty()) readBatch();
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
