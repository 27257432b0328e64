// The one thread that writes to disk what must last, in the order it was handed over: the
// journal (every frame the link finds, handed over by the reader thread before the window thread
// takes it, and the log's new beginnings) and the recording's lines. Each file is synced at most
// once a second. A slow or hanging disk holds up only this thread; its queue has a bound, and
// what it says (a failing disk, a recording that stopped, how far it is) goes back over a queue.
#pragma once

#include "arrivedframe.h"
#include "frametap.h"
#include "handoff.h"
#include "journalfiles.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <thread>

class DiskWriter final : public FrameTap
{
public:
    // About twenty minutes of a meter at the line's rate, with a recording.
    static constexpr std::size_t kRoom = 1 << 17;
    // How long the end of the run waits for a hanging disk before leaving it to the thread.
    static constexpr int kStopWaitMs = 10000;

    struct Settings
    {
        QString journalFolder; // made again when it goes
        int syncIntervalMs = 1000;
        int retryIntervalMs = 3000;
        // Runs on the writer thread before each journal sync (a test makes the disk slow).
        std::function<void()> beforeSync;
    };

    // What the writer has to say.
    struct Status
    {
        QString journalPath;         // empty while there is none
        QString journalProblem;      // why readings are not reaching the disk
        QStringList journalWarnings; // names passed over since the last status
        int journalSyncs = 0;
        qint64 backlog = 0;       // what was handed over and not yet carried out
        quint64 recording = 0;    // the recording this says something of (its ticket)
        qint64 recordedLines = 0; // lines in its file
        bool recordingOpen = false;
        QString recordingProblem; // why it stopped on its own, or why its stop failed
    };

    explicit DiskWriter(Settings settings);
    // What was handed over is written and synced first, waiting at most kStopWaitMs; a hanging
    // disk then keeps only the thread, which tells nobody any more.
    ~DiskWriter() override;
    DiskWriter(const DiskWriter &) = delete;
    DiskWriter &operator=(const DiskWriter &) = delete;

    // The frame tap, for the reader thread.
    bool offer(const ArrivedFrame &frame) override;
    void setRoomWake(std::function<void()> wake) override;

    // The writer's news, for the thread that owns it: set its wake, then take.
    HandOff<Status> &status();

    using Ticket = quint64;
    // The journal's folder and file found at start-up (none: `problem` says why, and it is
    // tried again); the journal takes frames from then on.
    Ticket startJournal(JournalFiles::Folder folder, std::optional<JournalFiles::Slot> file,
                        const QString &problem);
    Ticket journalAfresh(quint64 firstSeq, const QString &unit);
    Ticket journalReplace(QByteArray recordLines, quint64 firstSeq);
    Ticket journalPass(quint64 seq);
    Ticket journalRemove();
    Ticket journalFlush();
    // A file opened for a recording, its heading written; the ticket names the recording in
    // the status. Any recording before is stopped.
    Ticket startRecording(int fd, const QString &path);
    // False when the queue has no room: the disk does not keep up.
    bool recordLine(QByteArray line);
    // Everything written is synced and the file closed; the last status of the recording says
    // whether that succeeded.
    Ticket stopRecording();
    // What was handed over and not yet carried out.
    qint64 backlog() const;
    // Waits until the work of the ticket is done; false after timeoutMs.
    bool waitFor(Ticket ticket, int timeoutMs);

    struct Work;
    struct Shared;

private:
    class Worker;

    Ticket push(Work work);

    // Shared with the thread, which may outlive this object on a hanging disk.
    std::shared_ptr<Shared> m_shared;
    Ticket m_lastTicket = 0; // the owner's thread only
    std::thread m_thread;
};
