/*
 * Carries out DiskWriter's work on one thread of its own. Each public call wraps its arguments in
 * a Work item and puts it on the bounded work queue in Shared. A Worker, seen only by that thread,
 * sleeps until work arrives or until the journal's, the recording's or the next progress deadline.
 * It carries out the batch in order, advances both targets, publishes the last finished ticket
 * under Shared's mutex, and sends what changed as a Status on the second queue. Frames and
 * recording lines carry no ticket and are refused when the queue is full; every other call gets
 * the next ticket and is always taken.
 */
#include "diskwriter.h"

#include "journaltarget.h"
#include "recordingtarget.h"

#include <chrono>

using Clock = std::chrono::steady_clock;

namespace {

// How often the writer says how far it has got, while it works.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

} // namespace

// One queued item; `kind` decides which of the other fields mean anything.
struct DiskWriter::Work
{
    enum class Kind
    {
        Frame,
        JournalStart,
        JournalAfresh,
        JournalReplace,
        JournalPass,
        JournalRemove,
        JournalFlush,
        RecordingStart,
        RecordingLine,
        RecordingStop,
        Quit,
    };
    Kind kind = Kind::Frame;
    // 0 for frames and recording lines, which are not counted; otherwise set by push from the
    // owner's count.
    Ticket ticket = 0;
    ArrivedFrame frame;
    QByteArray bytes; // lines
    QString text;     // unit, path, problem
    quint64 seq = 0;
    int fd = -1;
    // The journal's folder and file, which only move.
    std::shared_ptr<std::pair<JournalFiles::Folder, std::optional<JournalFiles::Slot>>> journal;
};

// Owned jointly by the owner and the thread, so it outlives a detached thread; `done` and
// `finished` are read and written only under `mutex`.
struct DiskWriter::Shared
{
    HandOff<Work> work{kRoom};
    // When this is full, report keeps its news and sends it with a later report.
    HandOff<Status> status{256};
    std::mutex mutex;
    std::condition_variable changed;
    // The ticket of the last counted item carried out; tickets grow in queue order, so every
    // smaller ticket is done too.
    Ticket done = 0;
    bool finished = false;
};

// Everything the writer thread owns; nothing of it is seen by another thread.
class DiskWriter::Worker
{
public:
    // The journal gets the folder, both intervals and the sync hook; the recording only the sync
    // interval.
    Worker(Settings settings, std::shared_ptr<Shared> shared)
        : m_journal({settings.journalFolder, settings.syncIntervalMs, settings.retryIntervalMs,
                     std::move(settings.beforeSync)}),
          m_recording(settings.syncIntervalMs), m_shared(std::move(shared))
    {
    }

    void run()
    {
        bool quit = false;
        while (!quit) {
            // The pass wakes at the earliest of the journal's deadline, the recording's, and a due
            // progress report; with none of these it waits for work alone.
            std::optional<Clock::time_point> due = m_journal.due();
            const auto soonest = [&due](std::optional<Clock::time_point> t) {
                if (t) due = due ? std::min(*due, *t) : *t;
            };
            soonest(m_recording.due());
            // A progress wake is set only while finished tickets are unreported: a report at t
            // after done moved means a wake at t+250 ms, even with no new work.
            if (m_done != m_reported.done) soonest(m_lastReport + kProgressEvery);
            if (due)
                m_shared->work.waitUntil(*due);
            else
                m_shared->work.wait();
            // Starting from m_done keeps the count when the batch holds only frames and lines.
            Ticket last = m_done;
            for (Work &work : m_shared->work.take()) {
                // Items after Quit in the same batch are still carried out; the loop ends after
                // this pass.
                quit = quit || work.kind == Work::Kind::Quit;
                take(work);
                if (work.ticket) last = work.ticket;
            }
            // Both targets advance once per pass, after the whole batch, and are told whether this
            // pass is the last.
            m_journal.advance(quit);
            m_recording.advance(quit);
            // On the way out the recording is stopped even without a RecordingStop.
            if (quit) m_recording.stop();
            m_done = last;
            {
                // `done` and `finished` change together under the lock, so waitFor and the
                // destructor never see one without the other.
                std::lock_guard lock(m_shared->mutex);
                m_shared->done = m_done;
                m_shared->finished = quit;
            }
            m_shared->changed.notify_all();
            report(false);
        }
    }

private:
    void take(Work &work)
    {
        switch (work.kind) {
        case Work::Kind::Frame:
            m_journal.frame(work.frame);
            break;
        case Work::Kind::JournalStart:
            // The folder and slot are moved out of the item's shared pair.
            m_journal.start(std::move(work.journal->first), std::move(work.journal->second),
                            work.text);
            break;
        case Work::Kind::JournalAfresh:
            m_journal.afresh(work.seq, work.text);
            break;
        case Work::Kind::JournalReplace:
            m_journal.replace(work.bytes, work.seq);
            break;
        case Work::Kind::JournalPass:
            m_journal.pass(work.seq);
            break;
        case Work::Kind::JournalRemove:
            m_journal.remove();
            break;
        case Work::Kind::JournalFlush:
            m_journal.flushNow();
            break;
        case Work::Kind::RecordingStart:
            // Any recording before is closed first, so its last status still goes out under its
            // own ticket.
            closeRecording();
            m_recording.start(work.fd, work.text);
            m_recordingTicket = work.ticket;
            // Sent at once, so the owner learns the new recording's ticket.
            report(true);
            break;
        case Work::Kind::RecordingLine:
            m_recording.line(work.bytes);
            break;
        case Work::Kind::RecordingStop:
            closeRecording();
            break;
        case Work::Kind::Quit:
            break;
        }
    }

    // The recording's last word: its lines, and why it ended if not well.
    void closeRecording()
    {
        // With no recording open, a stop sends nothing.
        if (!m_recordingTicket) return;
        // Stopped before reporting, so the status carries the closed file and any problem under
        // the old ticket.
        m_recording.stop();
        report(true);
        m_recordingTicket = 0;
    }

    void report(bool force)
    {
        Status status;
        status.journalPath = m_journal.filePath();
        status.journalProblem = m_journal.problem();
        // Warnings that could not be sent before go ahead of the new ones, so none is lost.
        status.journalWarnings = std::exchange(m_unsentWarnings, {}) + m_journal.takeWarnings();
        status.journalSyncs = m_journal.syncs();
        status.backlog = qint64(m_shared->work.size());
        status.recording = m_recordingTicket;
        status.recordedLines = m_recording.lines();
        status.recordingOpen = m_recording.isOpen();
        status.recordingProblem = m_recording.problem();
        // Backlog and line count alone do not count as a change; they go out only as progress, at
        // most every 250 ms.
        const bool changed = force || !status.journalWarnings.isEmpty() ||
                             status.journalPath != m_reported.status.journalPath ||
                             status.journalProblem != m_reported.status.journalProblem ||
                             status.journalSyncs != m_reported.status.journalSyncs ||
                             status.recording != m_reported.status.recording ||
                             status.recordingOpen != m_reported.status.recordingOpen ||
                             status.recordingProblem != m_reported.status.recordingProblem;
        // Lines counted 100 ms after the last report wait; lines counted 300 ms after it go out.
        const bool progressed = (m_done != m_reported.done ||
                                 status.recordedLines != m_reported.status.recordedLines) &&
                                Clock::now() - m_lastReport >= kProgressEvery;
        if (!changed && !progressed) return;
        // An owner that takes no news for a long while misses none that mattered: what did
        // not fit goes out with the next report.
        const auto previous = m_reported;
        // m_reported is set before the push and restored on refusal, so the next report compares
        // with what the owner really has and sends the same changes again.
        m_reported = {status, m_done};
        if (!m_shared->status.tryPush(status)) {
            m_reported = previous;
            m_unsentWarnings = status.journalWarnings;
            return;
        }
        // Moves only on a successful send.
        m_lastReport = Clock::now();
    }

    JournalTarget m_journal;
    RecordingTarget m_recording;
    std::shared_ptr<Shared> m_shared;
    // The ticket of the open recording's start; 0 while none is open.
    Ticket m_recordingTicket = 0;
    Ticket m_done = 0;
    QStringList m_unsentWarnings;
    // The last status that reached the owner, and the finished ticket at that time.
    struct
    {
        Status status;
        Ticket done = 0;
    } m_reported;
    Clock::time_point m_lastReport;
};

DiskWriter::DiskWriter(Settings settings) : m_shared(std::make_shared<Shared>())
{
    auto worker = std::make_shared<Worker>(std::move(settings), m_shared);
    // The lambda holds the Worker, and through it Shared, for as long as the thread runs.
    m_thread = std::thread([worker] { worker->run(); });
}

DiskWriter::~DiskWriter()
{
    // The wakes are cleared first, so no owner callback runs during or after teardown.
    m_shared->work.setOnRoom({});
    m_shared->status.setOnItems({});
    Work quit;
    quit.kind = Work::Kind::Quit;
    // Taken past the bound, so the stop is accepted even on a full queue; it carries no ticket.
    m_shared->work.push(std::move(quit));
    bool finished = false;
    {
        std::unique_lock lock(m_shared->mutex);
        finished = m_shared->changed.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                              [this] { return m_shared->finished; });
    }
    // A hanging disk keeps the thread, with its own share of the queues, until it can end.
    if (finished)
        m_thread.join();
    else
        m_thread.detach();
}

HandOff<DiskWriter::Status> &DiskWriter::status()
{
    return m_shared->status;
}

bool DiskWriter::offer(const ArrivedFrame &frame)
{
    Work work;
    // On refusal the frame is not kept here; the reader relies on the room wake.
    work.frame = frame;
    return m_shared->work.tryPush(work);
}

void DiskWriter::setRoomWake(std::function<void()> wake)
{
    m_shared->work.setOnRoom(std::move(wake));
}

DiskWriter::Ticket DiskWriter::push(Work work)
{
    // Counted on the owner's thread only; these items are few by nature and go past the bound.
    work.ticket = ++m_lastTicket;
    m_shared->work.push(std::move(work));
    return m_lastTicket;
}

DiskWriter::Ticket DiskWriter::startJournal(JournalFiles::Folder folder,
                                            std::optional<JournalFiles::Slot> file,
                                            const QString &problem)
{
    Work work;
    work.kind = Work::Kind::JournalStart;
    work.journal =
        std::make_shared<std::pair<JournalFiles::Folder, std::optional<JournalFiles::Slot>>>(
            std::move(folder), std::move(file));
    work.text = problem;
    return push(std::move(work));
}

DiskWriter::Ticket DiskWriter::journalAfresh(quint64 firstSeq, const QString &unit)
{
    Work work;
    work.kind = Work::Kind::JournalAfresh;
    work.seq = firstSeq;
    work.text = unit;
    return push(std::move(work));
}

DiskWriter::Ticket DiskWriter::journalReplace(QByteArray recordLines, quint64 firstSeq)
{
    Work work;
    work.kind = Work::Kind::JournalReplace;
    work.bytes = std::move(recordLines);
    work.seq = firstSeq;
    return push(std::move(work));
}

DiskWriter::Ticket DiskWriter::journalPass(quint64 seq)
{
    Work work;
    work.kind = Work::Kind::JournalPass;
    work.seq = seq;
    return push(std::move(work));
}

DiskWriter::Ticket DiskWriter::journalRemove()
{
    Work work;
    work.kind = Work::Kind::JournalRemove;
    return push(std::move(work));
}

DiskWriter::Ticket DiskWriter::journalFlush()
{
    Work work;
    work.kind = Work::Kind::JournalFlush;
    return push(std::move(work));
}

DiskWriter::Ticket DiskWriter::startRecording(int fd, const QString &path)
{
    Work work;
    work.kind = Work::Kind::RecordingStart;
    work.fd = fd;
    work.text = path;
    return push(std::move(work));
}

bool DiskWriter::recordLine(QByteArray line)
{
    Work work;
    work.kind = Work::Kind::RecordingLine;
    work.bytes = std::move(line);
    // No ticket: a line gives nothing to wait for.
    return m_shared->work.tryPush(work);
}

DiskWriter::Ticket DiskWriter::stopRecording()
{
    Work work;
    work.kind = Work::Kind::RecordingStop;
    return push(std::move(work));
}

qint64 DiskWriter::backlog() const
{
    // Counts every waiting item, frames and lines included.
    return qint64(m_shared->work.size());
}

bool DiskWriter::waitFor(Ticket ticket, int timeoutMs)
{
    std::unique_lock lock(m_shared->mutex);
    return m_shared->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        // Ticket 0 is met at once; a thread that has finished ends every wait.
        return m_shared->done >= ticket || m_shared->finished;
    });
}
