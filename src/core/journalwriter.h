// The journal's writer thread: lines come from the window thread through a queue and reach the
// file in order; a sync at most once a second. When the disk fails the lines are kept and the
// journal is tried again every few seconds, then written whole. A slow or hanging disk holds up
// only this thread.
#pragma once

#include "journalfiles.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <thread>

class JournalWriter
{
public:
    struct Settings
    {
        QString folder; // made again when it goes
        int syncIntervalMs = 1000;
        int retryIntervalMs = 3000;
        // Runs on the writer thread before each sync: lets a test make the disk slow.
        std::function<void()> beforeSync;
    };

    // What the writer has to say, handed to the sink on the writer's own thread.
    struct Status
    {
        QString filePath;     // the journal's file; empty while there is none
        QString problem;      // why readings are not reaching the disk; empty when they are
        QStringList warnings; // names passed over since the last status
        int syncs = 0;
        qint64 backlog = 0; // lines and commands handed over and not yet carried out
    };
    using StatusSink = std::function<void(const Status &)>;

    // Starts the thread on the folder and slot found at start-up; without a slot (problem says
    // why) the journal is tried again after the retry interval.
    JournalWriter(Settings settings, JournalFiles::Folder folder,
                  std::optional<JournalFiles::Slot> slot, QString problem, StatusSink sink);
    // What was handed over is written and synced first; waits for that at most kStopWaitMs (a
    // hanging disk then keeps only the thread, not the program).
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    static constexpr int kStopWaitMs = 10000;

    // Each returns the command's number, and how many commands are still waiting behind it.
    struct Handed
    {
        qint64 number = 0;
        qint64 backlog = 0;
    };
    Handed append(QByteArray line);
    // The log starts again: the file is emptied (and that synced).
    Handed startAfresh();
    // The log was saved or given up: the file goes; later lines are dropped.
    Handed remove();
    // Whatever was written is synced now.
    Handed flush();
    // Waits until the command is carried out (flushes synced); false after timeoutMs.
    bool waitFor(qint64 number, int timeoutMs);

private:
    enum class Kind
    {
        Append,
        Afresh,
        Remove,
        Flush
    };
    struct Command
    {
        Kind kind;
        qint64 number;
        QByteArray line;
    };
    // The queue between the two threads, and what the writer reports back through it.
    struct Channel
    {
        std::mutex mutex;
        std::condition_variable wake; // the writer waits for commands
        std::condition_variable done; // the window thread waits for a command carried out
        std::deque<Command> commands;
        qint64 lastNumber = 0;
        qint64 doneNumber = 0;
        bool stopping = false;
        bool finished = false;
        std::mutex sinkMutex;
        StatusSink sink; // cleared when the writer is given up on
    };
    class Worker;

    Handed push(Kind kind, QByteArray line = {});

    std::shared_ptr<Channel> m_channel;
    std::thread m_thread;
};
