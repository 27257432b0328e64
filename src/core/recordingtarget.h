// A recording's file as the disk writer's thread keeps it: lines appended as they come, synced
// at most once a second, and the file watched: deleted, replaced, cut short or moved away, it is
// no longer the file the recording opened, and the recording stops saying so. A write that fails
// takes back the line it cut, so the file holds whole lines only. Used on that one thread only;
// plain code without a thread of its own, so tests drive it step by step.
#pragma once

#include <chrono>
#include <optional>
#include <QByteArray>
#include <QString>

#include <sys/types.h>

class RecordingTarget
{
public:
    using Clock = std::chrono::steady_clock;

    explicit RecordingTarget(int syncIntervalMs = 1000) : m_syncIntervalMs(syncIntervalMs) {}
    ~RecordingTarget();
    RecordingTarget(const RecordingTarget &) = delete;
    RecordingTarget &operator=(const RecordingTarget &) = delete;

    // Takes over the file opened for the recording (at its end, the heading written); any
    // recording before is closed first.
    void start(int fd, const QString &path);
    // A line to append; nothing once the recording has failed or stopped.
    void line(const QByteArray &line);
    // Everything written is synced and the file closed. The problem, if that did not succeed.
    QString stop();

    // Writes are made at once; this syncs when a second has passed since the last sync, and
    // looks at the file each second.
    void advance(bool finishing);
    std::optional<Clock::time_point> due() const;

    bool isOpen() const { return m_fd >= 0; }
    // Lines in the file since the start (the heading not counted).
    qint64 lines() const { return m_lines; }
    // Why the recording stopped on its own; empty while it runs or after a clean stop.
    QString problem() const { return m_problem; }

private:
    void sync();
    void check();
    void fail(const QString &problem);
    void close();

    const int m_syncIntervalMs;
    int m_fd = -1;
    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_size = 0;
    qint64 m_lines = 0;
    bool m_dirty = false;
    QString m_problem;
    Clock::time_point m_lastSync;
    Clock::time_point m_lastCheck;
};
