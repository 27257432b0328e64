#include "textreport.h"

#include "fileproblems.h"
#include "texts.h"
#include "usertexts.h"

#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

void appendLine(QByteArray &out, const QStringList &items)
{
    out += items.join(QLatin1Char(kReportSeparator)).toUtf8();
    out += "\r\n";
}

// Why the name cannot take a report, found without opening it (opening a pipe waits for a
// reader); empty for a regular file or a new name. A link to a file is saved through.
QString TargetProblem(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {}; // a new name
    return NotAFileReason(st.st_mode);
}

// Writes until all is written; a short write is followed by another, which then fails with
// the system's reason (a full disk first gives a short count and no reason at all).
QString writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n < 0) return file.errorString();
        if (n == 0) return UserText::kNotWrittenCompletely;
        done += n;
    }
    return {};
}

} // namespace

QByteArray TextReportBytes(const SharedState &state, const QString &title, const QDateTime &now,
                           const QLocale &locale, const QList<RunEvent> &events)
{
    return TextReportBytes(std::span<const DataRecord>(state.DataRecords.data(),
                                                       static_cast<std::size_t>(state.DataCount)),
                           title, now, locale, events);
}

QByteArray TextReportBytes(std::span<const DataRecord> records, const QString &title,
                           const QDateTime &now, const QLocale &locale,
                           const QList<RunEvent> &events)
{
    QByteArray out;
    out.reserve(64 + qsizetype(records.size()) * 64);
    appendLine(out, {title, ShortDateText(now.date(), locale), LongTimeText(now.time(), locale)});
    out += "\r\n";
    for (const DataRecord &r : records)
        appendLine(out, {QString::number(r.No), r.FuncText, r.DataText, r.UnitText, r.TimeText});
    // After the readings, so that the readings' part stays as it always was.
    if (!events.empty()) out += "\r\n";
    for (const RunEvent &e : events)
        appendLine(out, {QString::number(e.after),
                         e.time.isValid() ? RecordTimeText(e.time, locale) : QString(), e.text});
    return out;
}

SaveOutcome SaveBytes(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty()) return {false, UserText::kNoFileName};
    if (const QString problem = TargetProblem(path); !problem.isEmpty()) return {false, problem};
    // Unbuffered: a full disk then fails the write itself, with the system's reason. Through
    // the buffer the failure only shows at the final flush, which the save file's commit
    // does not check: it would replace the old file with an empty one and report success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    const QString error = writeAll(file, bytes);
    if (!error.isEmpty()) {
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit()) return {false, file.errorString()};
    // The last word: what is on disk now must be all of it.
    if (QFileInfo(path).size() != bytes.size()) return {false, UserText::kNotWrittenCompletely};
    return {true, {}};
}
