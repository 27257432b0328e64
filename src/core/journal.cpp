/*
 * Finds the readings earlier runs left unsaved, takes this run's journal slot and turns the disk
 * writer's reports into one problem text for the user. open() scans an older version's folder
 * first, then the journal's own folder, and hands the folder and slot to the DiskWriter. Leftover
 * slots stay open in m_held until discardLeftOver() or keepLeftOver() settles them. Later calls do
 * nothing unless open() ran and remove() has not. apply() and noteBacklog() take the writer's
 * news, and updateProblem() rebuilds the text and signals only when it changes.
 */
#include "journal.h"

#include "usertexts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

using namespace JournalFiles;

namespace {

// Empty when the platform has no data location; OpenFolder then reports that there is no journal
// folder.
QString DataFolder(const QString &name)
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return root.isEmpty() ? QString() : QDir(root).filePath(name);
}

} // namespace

QString Journal::DefaultFolder()
{
    return DataFolder(QStringLiteral("vantrel"));
}

QString Journal::LegacyFolder()
{
    return DataFolder(QStringLiteral("Quindle"));
}

Journal::Journal(QString folder, DiskWriter &writer, QString legacyFolder, int retryIntervalMs,
                 QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_writer(writer),
      m_legacyFolder(std::move(legacyFolder)), m_retryIntervalMs(retryIntervalMs)
{
}

bool Journal::open()
{
    // A second call rescans nothing and repeats the first call's answer.
    if (m_opened) return m_writerProblem.isEmpty();
    m_opened = true;
    // The legacy folder is opened without creating it and without taking a slot, so its leftovers
    // are only offered.
    if (!m_legacyFolder.isEmpty() && m_legacyFolder != m_folder) {
        Folder legacy = OpenFolder(m_legacyFolder, false);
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
        // The scan's error replaces the folder's; the scan clears it when it found a slot of its
        // own.
        problem = scan.error;
        m_filePath = own ? QDir(folder.path).filePath(own->name) : QString();
    }
    m_writerProblem = problem;
    if (!problem.isEmpty()) qWarning("journal: %s", qPrintable(problem));
    // The writer gets the folder even without a slot, along with the problem, and is left to try
    // again.
    m_writer.startJournal(std::move(folder), std::move(own), problem);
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
        // The records move into m_leftOver and are cleared from the slot, so one copy is kept.
        m_leftOver.append(slot.leftOver.records);
        slot.leftOver.records.clear();
        Held held;
        // A duplicate of the folder descriptor lets each held slot be removed after the scanned
        // Folder closes.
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
        // Each file is unlinked while its descriptor is still held; the legacy flag records
        // whether any came from the older folder.
        RemoveSlot(held.folder.get(), held.slot);
        legacy = legacy || held.legacy;
    }
    m_held.clear();
    m_leftOver.clear();
    m_leftOverJournals.clear();
    // The older version's folder goes with its last journal; anything else in it keeps it.
    if (legacy) ::rmdir(QFile::encodeName(m_legacyFolder).constData());
}

void Journal::keepLeftOver()
{
    m_held.clear(); // closed, and so unlocked: the next start finds them
    m_leftOver.clear();
    m_leftOverJournals.clear();
}

void Journal::startAfresh(quint64 firstSeq, const QString &unit)
{
    if (!isOpen()) return;
    // Blocks for at most kFlushWaitMs, then goes on.
    m_writer.waitFor(m_writer.journalAfresh(firstSeq, unit), kFlushWaitMs);
}

void Journal::replace(std::span<const DataRecord> records, quint64 firstSeq)
{
    if (!isOpen()) return;
    QByteArray lines;
    // Room for about 96 bytes per reading, the same size LineFor reserves for one line.
    lines.reserve(qsizetype(records.size()) * 96);
    for (const DataRecord &record : records)
        lines += LineFor(record);
    m_writer.journalReplace(std::move(lines), firstSeq);
}

void Journal::pass(quint64 seq)
{
    if (isOpen()) m_writer.journalPass(seq);
}

void Journal::remove()
{
    if (!isOpen()) return;
    // Set before the wait, so every later call is ignored even if the disk has not answered.
    m_removed = true;
    m_writer.waitFor(m_writer.journalRemove(), kFlushWaitMs);
}

void Journal::sync()
{
    if (isOpen()) m_writer.waitFor(m_writer.journalFlush(), kFlushWaitMs);
}

void Journal::apply(const DiskWriter::Status &status)
{
    // News that arrives before open() is dropped.
    if (!m_opened) return;
    m_filePath = status.journalPath;
    m_syncs = status.journalSyncs;
    for (const QString &warning : status.journalWarnings)
        warn(warning);
    // Logs only when the writer's problem changes; a change to empty means the journal is whole
    // again.
    if (status.journalProblem != m_writerProblem) {
        if (!status.journalProblem.isEmpty())
            qWarning("journal: %s", qPrintable(status.journalProblem));
        else
            qWarning("journal: %s", qPrintable(UserText::JournalWholeAgain(m_filePath)));
        m_writerProblem = status.journalProblem;
    }
    noteBacklog(status.backlog);
    updateProblem();
}

void Journal::noteBacklog(qint64 backlog)
{
    // Hysteresis: the flag is set above 3000 waiting readings and cleared only below 1500, so a
    // backlog of 2000 leaves it as it was.
    if (backlog > kFarBehind && !m_farBehind) {
        m_farBehind = true;
        qWarning("journal: %s", qPrintable(UserText::JournalWaitsForDisk(backlog)));
        updateProblem();
    } else if (m_farBehind && backlog < kFarBehind / 2) {
        m_farBehind = false;
        updateProblem();
    }
}

void Journal::warn(const QString &warning)
{
    // Each distinct warning is logged and shown once; the list never shrinks.
    if (m_warnings.contains(warning)) return;
    qWarning("journal: %s", qPrintable(warning));
    m_warnings.append(warning);
    updateProblem();
}

void Journal::updateProblem()
{
    QStringList parts;
    if (!m_writerProblem.isEmpty())
        parts << UserText::JournalNotWritten(m_writerProblem, qMax(1, m_retryIntervalMs / 1000));
    if (m_farBehind) parts << UserText::JournalFarBehind(kFarBehind);
    for (const QString &warning : std::as_const(m_warnings))
        parts << (m_filePath.isEmpty()
                      ? warning
                      : UserText::JournalWarningAt(warning, QDir::toNativeSeparators(m_filePath)));
    const QString text = parts.join(QLatin1Char('\n'));
    if (text == m_shownProblem) return;
    m_shownProblem = text;
    Q_EMIT problemChanged(text);
}
