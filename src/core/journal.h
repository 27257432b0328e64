// A crash-safe copy of the reading log on disk: the frames the link finds, written by the disk
// writer's thread before the window thread takes them, and the log's new beginnings, so a killed
// or crashed run leaves its readings behind for the next start to offer. This side finds what
// earlier runs left, takes a file of its own, and puts the writer's news into words. A journal
// that cannot be written is told, never silently dropped, and tried again.
#pragma once

#include "diskwriter.h"
#include "journalfiles.h"
#include "sharedstate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

class Journal : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxSlots = JournalFiles::kMaxSlots;
    // Readings waiting for a slow disk beyond which the user is told the journal lags.
    static constexpr int kFarBehind = 3000;
    // How long "new" and the end of the run wait for the disk before going on regardless.
    static constexpr int kFlushWaitMs = 2000;

    // What one leftover journal held.
    struct LeftOverJournal
    {
        QString path;
        qint64 found = 0;      // whole readings in the file
        qsizetype offered = 0; // the last of them, as many as a log holds
        int gapAfter = 0;      // readings missing between these two (see JournalFiles::LeftOver)
        int gapBefore = 0;
    };

    // Where both programs journal: the user's data folder (~/.local/share/vantrel), named so
    // rather than by the organisation and program names, which would nest it a folder deeper
    // than earlier versions kept it. Empty when the platform has none.
    static QString DefaultFolder();
    // Where versions that carried the box caption as their name kept it.
    static QString LegacyFolder();

    // `legacyFolder`: where an earlier version kept its journal; what it left is offered too,
    // once. `retryIntervalMs` is the writer's, for the words.
    Journal(QString folder, DiskWriter &writer, QString legacyFolder = {},
            int retryIntervalMs = 3000, QObject *parent = nullptr);

    // Finds the readings of earlier runs that ended unsaved (held until settled) and starts
    // this run's journal in a slot of its own. True when it can be written now; otherwise
    // problem() says why and it is tried again every few seconds.
    bool open();
    bool isOpen() const { return m_opened && !m_removed; }
    QString filePath() const { return m_filePath; }
    // For the user: why readings are not safe on disk, or what was passed over; empty when all
    // is well.
    QString problem() const { return m_shownProblem; }

    // The readings earlier runs left, journal after journal, each oldest first.
    const QList<DataRecord> &leftOver() const { return m_leftOver; }
    const QList<LeftOverJournal> &leftOverJournals() const { return m_leftOverJournals; }
    // They were saved or given up: their files go.
    void discardLeftOver();
    // Neither: they stay for the next start to offer again.
    void keepLeftOver();

    // The log begins again with the frame `firstSeq`, the display showing `unit`; waits (a
    // little) for the disk.
    void startAfresh(quint64 firstSeq, const QString &unit);
    // The log became these readings (a saved run opened), frames from `firstSeq` on following.
    void replace(std::span<const DataRecord> records, quint64 firstSeq);
    // The log did not take this frame (it was full).
    void pass(quint64 seq);
    // The log was saved or given up at the end of the run: the file goes and the journal
    // closes.
    void remove();
    // Waits (a little) until what was handed over is written and synced.
    void sync();

    // Syncs so far, as the writer last told.
    int syncCount() const { return m_syncs; }

    // The writer's news.
    void apply(const DiskWriter::Status &status);
    // How much waits for the writer now: a disk that hangs says nothing itself.
    void noteBacklog(qint64 backlog);

Q_SIGNALS:
    // problem() changed.
    void problemChanged(const QString &text);

private:
    struct Held
    {
        JournalFiles::Fd folder;
        QString folderPath;
        bool legacy = false;
        JournalFiles::Slot slot;
    };
    void holdLeftOvers(JournalFiles::Folder &folder, JournalFiles::SlotScan &scan, bool legacy);
    void warn(const QString &warning);
    void updateProblem();

    QString m_folder;
    DiskWriter &m_writer;
    QString m_legacyFolder;
    int m_retryIntervalMs;
    bool m_opened = false;
    bool m_removed = false;
    QString m_filePath;
    std::vector<Held> m_held;
    QList<DataRecord> m_leftOver;
    QList<LeftOverJournal> m_leftOverJournals;
    QString m_writerProblem;
    QStringList m_warnings;
    bool m_farBehind = false;
    int m_syncs = 0;
    QString m_shownProblem;
};
