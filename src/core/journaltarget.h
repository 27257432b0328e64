// The journal's file as the disk writer's thread keeps it: the lines of the log since it last
// began again (a unit line, the records of an opened run, the frames the link found), written in
// order and synced at most once a second. When the disk fails the lines are kept and the file is
// tried again every few seconds, then written whole. Used on that one thread only; plain code
// without a thread of its own, so tests drive it step by step.
#pragma once

#include "arrivedframe.h"
#include "journalfiles.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

class JournalTarget
{
public:
    using Clock = std::chrono::steady_clock;
    // Frames kept for a journal that has not started yet.
    static constexpr std::size_t kMaxBeforeStart = 4096;

    struct Settings
    {
        QString folder; // made again when it goes
        int syncIntervalMs = 1000;
        int retryIntervalMs = 3000;
        // Runs before each sync (a test makes the disk slow with it).
        std::function<void()> beforeSync;
    };

    explicit JournalTarget(Settings settings) : m_settings(std::move(settings)) {}

    // The folder and file found at start-up; without a file (problem says why) it is tried again
    // after the retry interval. Frames that came before are written then.
    void start(JournalFiles::Folder folder, std::optional<JournalFiles::Slot> file,
               const QString &problem);
    bool started() const { return m_started; }

    // A frame the link found; before the start, kept for it (a few of them at most: the link
    // opens its port just before).
    void frame(const ArrivedFrame &frame);
    // The log begins again with the frame `firstSeq`, the display showing `unit`: what was
    // before goes, frames from there on stay. Synced at once.
    void afresh(quint64 firstSeq, const QString &unit);
    // The log became these readings (their lines), frames from `firstSeq` on following them.
    void replace(const QByteArray &recordLines, quint64 firstSeq);
    // The log did not take this frame (it was full): the frame goes from the journal.
    void pass(quint64 seq);
    // The log was saved or given up: the file goes, and later lines are dropped.
    void remove();
    // What was written is synced now.
    void flushNow() { m_flushNow = true; }

    // Does what is due: writes what waits, syncs when a second has passed since the last sync
    // (or at once when asked, or when `finishing`), looks whether the file still has its name,
    // tries a failed journal again.
    void advance(bool finishing);
    // When advance() has something to do although nothing new arrives.
    std::optional<Clock::time_point> due() const;

    QString filePath() const;
    QString problem() const { return m_problem; }
    QStringList takeWarnings();
    int syncs() const { return m_syncs; }

private:
    struct FrameLine
    {
        quint64 seq;
        qsizetype offset; // in m_log
        qsizetype length;
    };

    void keepFramesFrom(quint64 firstSeq, QByteArray log);
    bool writePending();
    void sync();
    void checkNames();
    void retry();
    void fail(const QString &problem);
    void removeFile();

    Settings m_settings;
    bool m_started = false;
    JournalFiles::Folder m_folder;
    std::optional<JournalFiles::Slot> m_file;

    QByteArray m_log;               // the log's lines since it last began again
    std::deque<FrameLine> m_frames; // where the frame lines lie in m_log, in order
    qint64 m_written = 0;           // how much of m_log is in the file
    qint64 m_inFile = 0;            // bytes in the file, as far as this writer knows
    std::optional<qint64> m_cutAt;  // the file is to be cut to this length before the next write
    bool m_dirty = false;           // written since the last sync
    bool m_flushNow = false;        // a sync is asked for
    bool m_removed = false;
    bool m_rewriteWhole = false; // a sync failed: the file's content is not to be trusted
    QString m_problem;
    QStringList m_warnings;
    int m_syncs = 0;
    std::optional<Clock::time_point> m_lastSync;
    Clock::time_point m_nextRetry;
    Clock::time_point m_nextCheck = Clock::now();
};
