#include "journal.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>

#include <fcntl.h>
#include <unistd.h>

using namespace JournalFiles;

Journal::Journal(QString folder, Options options, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_options(std::move(options))
{
}

Journal::~Journal()
{
    m_writer.reset(); // before this object goes: the writer may still be telling it things
}

bool Journal::open()
{
    if (m_writer) return m_writerProblem.isEmpty();
    if (!m_options.legacyFolder.isEmpty() && m_options.legacyFolder != m_folder) {
        Folder legacy = OpenFolder(m_options.legacyFolder, false);
        if (!legacy.warning.isEmpty()) warn(legacy.warning);
        if (legacy.fd.valid()) {
            SlotScan scan = ScanSlots(legacy.fd.get(), legacy.path, false, true);
            holdLeftOvers(legacy, scan, true);
        }
    }
    Folder folder = OpenFolder(m_folder, true);
    if (!folder.warning.isEmpty()) warn(folder.warning);
    std::optional<Slot> own;
    QString problem = folder.error;
    if (folder.fd.valid()) {
        SlotScan scan = ScanSlots(folder.fd.get(), folder.path, true, true);
        holdLeftOvers(folder, scan, false);
        own = std::move(scan.own);
        problem = scan.error;
        m_filePath = own ? QDir(folder.path).filePath(own->name) : QString();
    }
    m_writerProblem = problem;
    if (!problem.isEmpty()) qWarning("journal: %s", qPrintable(problem));
    JournalWriter::Settings settings;
    settings.folder = m_folder;
    settings.syncIntervalMs = kSyncIntervalMs;
    settings.retryIntervalMs = m_options.retryIntervalMs;
    settings.beforeSync = m_options.beforeSync;
    // The writer's news is applied on this object's thread, in the order it was sent.
    m_writer = std::make_unique<JournalWriter>(
        std::move(settings), std::move(folder), std::move(own), problem,
        [this](const JournalWriter::Status &status) {
            QMetaObject::invokeMethod(
                this, [this, status] { apply(status); }, Qt::QueuedConnection);
        });
    updateProblem();
    return m_writerProblem.isEmpty();
}

void Journal::holdLeftOvers(Folder &folder, SlotScan &scan, bool legacy)
{
    for (const QString &warning : std::as_const(scan.warnings))
        warn(warning);
    for (Slot &slot : scan.leftOvers) {
        LeftOverJournal info;
        info.path = QDir(folder.path).filePath(slot.name);
        info.found = slot.leftOver.found;
        info.offered = slot.leftOver.records.size();
        info.gapAfter = slot.leftOver.gapAfter;
        info.gapBefore = slot.leftOver.gapBefore;
        m_leftOverJournals.append(info);
        m_leftOver.append(slot.leftOver.records);
        slot.leftOver.records.clear();
        Held held;
        held.folder.reset(::fcntl(folder.fd.get(), F_DUPFD_CLOEXEC, 0));
        held.folderPath = folder.path;
        held.legacy = legacy;
        held.slot = std::move(slot);
        m_held.push_back(std::move(held));
    }
}

void Journal::discardLeftOver()
{
    bool legacy = false;
    for (Held &held : m_held) {
        RemoveSlot(held.folder.get(), held.slot);
        legacy = legacy || held.legacy;
    }
    m_held.clear();
    m_leftOver.clear();
    m_leftOverJournals.clear();
    // The older version's folder goes with its last journal; anything else in it keeps it.
    if (legacy) ::rmdir(QFile::encodeName(m_options.legacyFolder).constData());
}

void Journal::keepLeftOver()
{
    m_held.clear(); // closed, and so unlocked: the next start finds them
    m_leftOver.clear();
    m_leftOverJournals.clear();
}

void Journal::startAfresh()
{
    if (!isOpen()) return;
    m_writer->waitFor(m_writer->startAfresh().number, kFlushWaitMs);
}

bool Journal::append(const DataRecord &record)
{
    if (!isOpen()) return false;
    const JournalWriter::Handed handed = m_writer->append(LineFor(record));
    if (handed.backlog > kFarBehind && !m_farBehind) {
        m_farBehind = true;
        qWarning("journal: %lld readings wait for the disk",
                 static_cast<long long>(handed.backlog));
        updateProblem();
    }
    return true;
}

bool Journal::append(std::span<const DataRecord> records)
{
    if (!isOpen()) return false;
    QByteArray lines;
    lines.reserve(qsizetype(records.size()) * 96);
    for (const DataRecord &record : records)
        lines += LineFor(record);
    m_writer->append(std::move(lines));
    return true;
}

void Journal::remove()
{
    if (!isOpen()) return;
    m_removed = true;
    m_writer->waitFor(m_writer->remove().number, kFlushWaitMs);
}

void Journal::sync()
{
    if (!isOpen()) return;
    m_writer->waitFor(m_writer->flush().number, kFlushWaitMs);
}

void Journal::apply(const JournalWriter::Status &status)
{
    m_filePath = status.filePath;
    m_syncs = status.syncs;
    m_backlog = status.backlog;
    for (const QString &warning : status.warnings)
        warn(warning);
    if (status.problem != m_writerProblem) {
        if (!status.problem.isEmpty())
            qWarning("journal: %s", qPrintable(status.problem));
        else
            qWarning("journal: %s holds every reading again", qPrintable(m_filePath));
        m_writerProblem = status.problem;
    }
    if (m_farBehind && m_backlog < kFarBehind / 2) m_farBehind = false;
    updateProblem();
}

void Journal::warn(const QString &warning)
{
    if (m_warnings.contains(warning)) return;
    qWarning("journal: %s", qPrintable(warning));
    m_warnings.append(warning);
    updateProblem();
}

void Journal::updateProblem()
{
    QStringList parts;
    if (!m_writerProblem.isEmpty())
        parts << QStringLiteral("The journal cannot be written: %1 The readings are kept in "
                                "memory, and the journal is tried again every %2 s.")
                     .arg(m_writerProblem)
                     .arg(qMax(1, m_options.retryIntervalMs / 1000));
    if (m_farBehind)
        parts << QStringLiteral("The journal is more than %1 readings behind the log (a slow "
                                "disk); they are kept in memory until it catches up.")
                     .arg(kFarBehind);
    for (const QString &warning : std::as_const(m_warnings))
        parts << (m_filePath.isEmpty() ? warning
                                       : QStringLiteral("%1 The journal is \"%2\".")
                                             .arg(warning, QDir::toNativeSeparators(m_filePath)));
    const QString text = parts.join(QLatin1Char('\n'));
    if (text == m_shownProblem) return;
    m_shownProblem = text;
    Q_EMIT problemChanged(text);
}
