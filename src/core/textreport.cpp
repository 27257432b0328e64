#include "textreport.h"

#include "texts.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

void appendLine(QByteArray &out, const QStringList &items)
{
    out += items.join(QLatin1Char(kReportSeparator)).toUtf8();
    out += "\r\n";
}

// Devices and pipes exist but are not regular files (QFileInfo::isFile() says yes to them).
bool isSpecialFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

QByteArray TextReportBytes(const SharedState &state, const QString &title, const QDateTime &now,
                           const QLocale &locale)
{
    return TextReportBytes(std::span<const DataRecord>(state.DataRecords.data(),
                                                       static_cast<std::size_t>(state.DataCount)),
                           title, now, locale);
}

QByteArray TextReportBytes(std::span<const DataRecord> records, const QString &title,
                           const QDateTime &now, const QLocale &locale)
{
    QByteArray out;
    out.reserve(64 + qsizetype(records.size()) * 64);
    appendLine(out, {title, ShortDateText(now.date(), locale), LongTimeText(now.time(), locale)});
    out += "\r\n";
    for (const DataRecord &r : records)
        appendLine(out, {QString::number(r.No), r.FuncText, r.DataText, r.UnitText, r.TimeText});
    return out;
}

SaveOutcome SaveBytes(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty()) return {false, QStringLiteral("No file name was given.")};
    if (QFileInfo(path).isDir()) return {false, QStringLiteral("It is a folder.")};
    if (isSpecialFile(path)) {
        // A device or pipe: renaming a temporary over it would replace the node itself.
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return {false, device.errorString()};
        if (device.write(bytes) != bytes.size()) return {false, device.errorString()};
        return {true, {}};
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {false, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit()) return {false, file.errorString()};
    return {true, {}};
}
