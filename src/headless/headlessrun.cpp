#include "headlessrun.h"

#include "core/usertexts.h"
#include "link/linknotice.h"
#include "link/porterrors.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

RunLog::Options RunOptions(const HeadlessRun::Options &options)
{
    RunLog::Options run;
    run.journalFolder = options.journalFolder;
    // No one to ask when the log is full: its readings are in the recording.
    run.startAfreshWhenFull = true;
    return run;
}

} // namespace

HeadlessRun::HeadlessRun(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_run(RunOptions(m_options)), m_link(m_clock)
{
    m_link.setTap(m_run.frameTap());
    connect(&m_link, &MeterLink::frameReceived, this, &HeadlessRun::takeFrame);
    connect(&m_run.recording(), &Recording::failed, this, &HeadlessRun::recordingFailed);
    connect(&m_link, &MeterLink::deviceLost, this,
            [this](const QString &reason) { say(UserText::MeterLost(m_link.portName(), reason)); });
    connect(&m_link, &MeterLink::reattached, this,
            [this](const QString &portName) { say(UserText::MeterBack(portName)); });
    connect(&m_link, &MeterLink::aligned, this, [this] { say(statusLine()); });
    connect(&m_link, &MeterLink::waitingForDevice, this,
            [this](bool waiting) { m_waiting = waiting; });
    m_status.setInterval(m_options.statusEveryMs);
    connect(&m_status, &QTimer::timeout, this, [this] { say(statusLine()); });
}

HeadlessRun::~HeadlessRun() = default;

void HeadlessRun::say(const QString &text) const
{
    std::fprintf(stderr, "vantrel: %s\n", qPrintable(text));
    std::fflush(stderr);
}

bool HeadlessRun::start()
{
    m_link.reattachWatcher().setByIdRoot(m_options.byIdRoot);
    if (!m_link.connectTo(m_options.port)) {
        say(PortErrorMessage(m_link.lastError()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return false;
    }
    // A recording already in the file is continued; any other file is left alone.
    Recording &recording = m_run.recording();
    if (!recording.start(m_options.recordPath, m_options.intervalSeconds,
                         Recording::Existing::Continue, m_options.csvStyle)) {
        say(UserText::CannotRecord(QDir::toNativeSeparators(m_options.recordPath),
                                   recording.error()));
        m_link.disconnectPort();
        return false;
    }
    // The same journal as with a window, so a crash loses nothing and the next start with a
    // window offers it; the readings an earlier run left stay for that start. Frames the link
    // found meanwhile are kept for it.
    m_run.openJournal();
    if (Journal *journal = m_run.journal()) {
        if (!journal->leftOver().isEmpty()) journal->keepLeftOver();
        if (!journal->problem().isEmpty()) say(journal->problem());
        connect(journal, &Journal::problemChanged, this, [this](const QString &text) {
            if (!text.isEmpty()) say(text);
        });
    }
    if (m_options.alarms.anyOn())
        m_alarms =
            std::make_unique<HeadlessAlarms>(m_run.alarms(), m_options.alarms, m_options.onAlarm,
                                             [this](const QString &line) { say(line); });
    say(UserText::RecordingFrom(m_options.port, QDir::toNativeSeparators(m_options.recordPath),
                                m_options.intervalSeconds));
    m_status.start();
    return true;
}

void HeadlessRun::takeFrame(const ArrivedFrame &frame)
{
    if (m_run.accept(frame)) ++m_readings;
}

QString HeadlessRun::statusLine() const
{
    const QString &state = m_waiting                                    ? UserText::kWaitingForMeter
                           : m_link.state() == MeterLink::State::Online ? UserText::kOnline
                           : m_link.state() == MeterLink::State::Aligning ? UserText::kAligning
                                                                          : UserText::kOffline;
    return UserText::RecorderStatus(state, m_link.portName(), m_readings, m_run.recording().kept(),
                                    QDir::toNativeSeparators(m_options.recordPath),
                                    CountedText(m_link.drops().batches, "batch", "batches"));
}

void HeadlessRun::recordingFailed(const QString &reason)
{
    if (m_stopping) return; // stop() tells it
    // The journal stays: the next start with a window offers what it holds.
    say(UserText::RecordingStopped(reason));
    m_exitCode = 1;
    stop();
}

void HeadlessRun::stop()
{
    if (m_stopping) return;
    m_stopping = true;
    m_status.stop();
    m_link.stopWaitingForDevice();
    m_link.disconnectPort(); // what the link found before the close is taken in first
    // Only a recording written and synced whole, into a file that is still the one it opened,
    // makes the journal's readings safe: otherwise the journal stays for the next start.
    Recording &recording = m_run.recording();
    const bool wasRecording = recording.isRecording();
    const bool written = wasRecording && recording.stop();
    if (!written) {
        m_exitCode = 1;
        if (wasRecording) say(UserText::RecordingStopped(recording.error()));
    }
    say(UserText::RecorderStopped(statusLine()));
    m_run.finish(written);
    QCoreApplication::exit(m_exitCode);
}
