// A crash-safe copy of the reading log on disk: one line a reading, handed to a writer thread as
// it is logged, so a killed or crashed run leaves its readings behind for the next start to
// offer. A journal that cannot be written is told, never silently dropped, and tried again.
#pragma once

#include "journalfiles.h"
#include "journalwriter.h"
#include "sharedstate.h"

#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

// How a journal is set up.
struct JournalOptions
{
    // Where an earlier version kept its journal: what it left is offered too, once.
    QString legacyFolder;
    int retryIntervalMs = 3000;
    // Runs on the writer thread before each sync (a test makes the disk slow with it).
    std::function<void()> beforeSync;
};

class Journal : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSyncIntervalMs = 1000;
    static constexpr int kMaxSlots = JournalFiles::kMaxSlots;
    // Readings waiting for a slow disk beyond which the user is told the journal lags.
    static constexpr int kFarBehind = 3000;
    // How long "new" and the end of the run wait for the disk before going on regardless.
    static constexpr int kFlushWaitMs = 2000;

    using Options = JournalOptions;

    // What one leftover journal held.
    struct LeftOverJournal
    {
        QString path;
        qint64 found = 0;      // whole readings in the file
        qsizetype offered = 0; // the last of them, as many as a log holds
        int gapAfter = 0;      // readings missing between these two (see JournalFiles::LeftOver)
        int gapBefore = 0;
    };

    explicit Journal(QString folder, Options options = {}, QObject *parent = nullptr);
    // The readings handed over are written and synced first; the file stays for the next start.
    ~Journal() override;

    // Finds the readings of earlier runs that ended unsaved (held until settled) and starts
    // this run's journal in a slot of its own. True when it can be written now; otherwise
    // problem() says why and it is tried again every few seconds.
    bool open();
    bool isOpen() const { return m_writer && !m_removed; }
    QString filePath() const { return m_filePath; }
    // For the user: why readings are not safe on disk, or what was passed over; empty when all
    // is well.
    QString problem() const { return m_shownProblem; }
    QString errorString() const { return problem(); }

    // The readings earlier runs left, journal after journal, each oldest first.
    const QList<DataRecord> &leftOver() const { return m_leftOver; }
    const QList<LeftOverJournal> &leftOverJournals() const { return m_leftOverJournals; }
    // They were saved or given up: their files go.
    void discardLeftOver();
    // Neither: they stay for the next start to offer again.
    void keepLeftOver();

    // Empty the file: the log starts again.
    void startAfresh();
    // One reading, handed to the writer at once; false once the journal was removed.
    bool append(const DataRecord &record);
    // Many readings handed over as one (a saved run opened into the log).
    bool append(std::span<const DataRecord> records);
    // The log was saved or given up at the end of the run: the file goes and the journal
    // closes (appends do nothing after it).
    void remove();
    // Waits (a little) until what was handed over is written and synced.
    void sync();

    // Syncs so far, as the writer last told.
    int syncCount() const { return m_syncs; }

    static QByteArray LineFor(const DataRecord &record) { return JournalFiles::LineFor(record); }
    static std::optional<DataRecord> RecordFromLine(QByteArrayView line)
    {
        return JournalFiles::RecordFromLine(line);
    }
    static QList<DataRecord> RecordsFrom(QByteArrayView bytes)
    {
        return JournalFiles::RecordsFrom(bytes);
    }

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
    void apply(const JournalWriter::Status &status);
    void warn(const QString &warning);
    void updateProblem();

    QString m_folder;
    Options m_options;
    std::unique_ptr<JournalWriter> m_writer;
    bool m_removed = false;
    QString m_filePath;
    std::vector<Held> m_held;
    QList<DataRecord> m_leftOver;
    QList<LeftOverJournal> m_leftOverJournals;
    QString m_writerProblem;
    QStringList m_warnings;
    bool m_farBehind = false;
    qint64 m_backlog = 0;
    int m_syncs = 0;
    QString m_shownProblem;
};
