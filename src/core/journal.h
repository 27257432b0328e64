// A crash-safe copy of the reading log on disk: one line a reading, written as it is logged, so
// a killed or crashed run leaves its readings behind for the next start to offer.
#pragma once

#include "sharedstate.h"

#include <optional>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;

class Journal : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSyncIntervalMs = 1000;
    // One instance a slot; a second instance running at the same time takes the next one.
    static constexpr int kMaxSlots = 16;

    explicit Journal(QString folder, QObject *parent = nullptr);
    ~Journal() override; // syncs and releases the lock; the file stays for the next start

    // Takes the first journal file in the folder that no other running instance holds (creating
    // folder and file as needed). False, with errorString(), when none could be had.
    bool open();
    bool isOpen() const { return m_fd >= 0; }
    QString filePath() const { return m_path; }
    QString errorString() const { return m_error; }

    // The readings the file held when it was opened (a previous run's), whole lines only.
    const QList<DataRecord> &leftOver() const { return m_leftOver; }

    // Empty the file: the log starts again (synced unless it was empty already).
    void startAfresh();
    // One reading, handed to the system at once; synced to disk at most once a second.
    bool append(const DataRecord &record);
    // The log was saved or given up at the end of the run: the file goes and the journal
    // closes (appends do nothing after it).
    void remove();
    // Sync now if anything was written since the last sync.
    void sync();

    int syncCount() const { return m_syncs; }

    // One record as a line (with its line end) and back; none for a line that is not a whole,
    // well-formed record (the line end already taken off).
    static QByteArray LineFor(const DataRecord &record);
    static std::optional<DataRecord> RecordFromLine(QByteArrayView line);
    // The whole records of a journal's bytes; damaged or cut lines are skipped.
    static QList<DataRecord> RecordsFrom(const QByteArray &bytes);

private:
    struct HeldSlot
    {
        int fd = -1;
        QList<DataRecord> records;
    };
    // The slot's file opened and locked, with the readings it holds; fd -1 when it is held
    // elsewhere or (error set) cannot be made.
    static HeldSlot holdSlot(const QString &path, bool create, QString &error);
    void syncSoon();

    QString m_folder;
    QString m_path;
    QString m_error;
    int m_fd = -1;
    QList<DataRecord> m_leftOver;
    bool m_dirty = false;
    bool m_writeFailed = false; // told once, not for every reading
    int m_syncs = 0;
    QElapsedTimer m_sinceSync;
    QTimer *m_syncTimer = nullptr;
};
