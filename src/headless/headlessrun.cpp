#include "headlessrun.h"

#include "core/receivecycle.h"
#include "link/linknotice.h"
#include "link/porterrors.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

HeadlessRun::HeadlessRun(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    ResetToStartupDefaults(m_state);
    connect(&m_link, &MeterLink::frameReceived, this, &HeadlessRun::acceptArrivedFrame);
    connect(&m_recorder, &Recorder::failed, this, &HeadlessRun::recordingFailed);
    connect(&m_link, &MeterLink::deviceLost, this, [this](const QString &reason) {
        say(QStringLiteral("%1: %2; waiting for the meter to come back")
                .arg(m_link.portName(), reason));
    });
    connect(&m_link, &MeterLink::reattached, this, [this](const QString &portName) {
        say(QStringLiteral("%1: the meter is back").arg(portName));
    });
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
    if (!m_recorder.start(m_options.recordPath, m_options.intervalSeconds,
                          Recorder::Existing::Continue)) {
        say(QStringLiteral("cannot record to \"%1\": %2")
                .arg(QDir::toNativeSeparators(m_options.recordPath), m_recorder.error()));
        m_link.disconnectPort();
        return false;
    }
    if (!m_options.journalFolder.isEmpty()) {
        m_journal = std::make_unique<Journal>(m_options.journalFolder);
        connect(m_journal.get(), &Journal::problemChanged, this, [this](const QString &text) {
            if (!text.isEmpty()) say(text);
        });
        m_journal->open();
        // Readings an earlier run left are offered by the next start with a window.
        if (!m_journal->leftOver().isEmpty()) m_journal->keepLeftOver();
        if (!m_journal->problem().isEmpty()) say(m_journal->problem());
    }
    say(QStringLiteral("recording from %1 to \"%2\"%3")
            .arg(m_options.port, QDir::toNativeSeparators(m_options.recordPath),
                 m_options.intervalSeconds > 0
                     ? QStringLiteral(", one reading every %1 s").arg(m_options.intervalSeconds)
                     : QString()));
    if (m_options.alarms.anyOn())
        m_alarms = std::make_unique<HeadlessAlarms>(m_options.alarms, m_options.onAlarm,
                                                    [this](const QString &text) { say(text); });
    m_status.start();
    return true;
}

void HeadlessRun::acceptArrivedFrame(const ArrivedFrame &frame)
{
    const QDateTime arrival = m_clock.ago(SteadyNow() - frame.arrival);
    std::optional<FrameOutcome> outcome = ReceiveFrame(m_state, frame.frame, arrival);
    if (!outcome) {
        // No one to ask: the readings of a full log are in the recording, and the log and its
        // journal start again.
        m_state.clearLog();
        if (m_journal) m_journal->startAfresh();
        outcome = ReceiveFrame(m_state, frame.frame, arrival);
        if (!outcome) return;
    }
    ++m_readings;
    const DataRecord &record = m_state.record(m_state.DataCount);
    if (m_journal) m_journal->append(record);
    m_recorder.take(record);
    if (m_alarms) m_alarms->take(record);
}

QString HeadlessRun::statusLine() const
{
    QString state;
    if (m_waiting)
        state = QStringLiteral("waiting for the meter to come back");
    else if (m_link.state() == MeterLink::State::Online)
        state = QStringLiteral("ONLINE");
    else if (m_link.state() == MeterLink::State::Aligning)
        state = QStringLiteral("ALIGNING");
    else
        state = QStringLiteral("OFFLINE");
    return QStringLiteral("%1 %2; %3 readings, %4 recorded to \"%5\"; %6 batches discarded")
        .arg(state, m_link.portName())
        .arg(m_readings)
        .arg(m_recorder.kept())
        .arg(QDir::toNativeSeparators(m_options.recordPath))
        .arg(m_link.drops().batches);
}

void HeadlessRun::recordingFailed(const QString &reason)
{
    if (m_stopping) return; // stop() tells it
    // The journal stays: the next start with a window offers what it holds.
    say(QStringLiteral("the recording stopped: %1").arg(reason));
    m_exitCode = 1;
    stop();
}

void HeadlessRun::stop()
{
    if (m_stopping) return;
    m_stopping = true;
    m_status.stop();
    m_link.stopWaitingForDevice();
    m_link.disconnectPort();
    // Frames found before the close are on their way to this thread: taken before the end.
    QCoreApplication::sendPostedEvents(&m_link);
    const bool written = m_recorder.isRecording() && m_recorder.stop();
    if (!written) m_exitCode = 1;
    say(QStringLiteral("stopped; ") + statusLine());
    // Everything is in the recording, written and synced: the journal has done its work.
    if (written && m_journal) m_journal->remove();
    QCoreApplication::exit(m_exitCode);
}
