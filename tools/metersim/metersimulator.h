// The simulated meter on a pseudo-terminal: sends a scenario's frames with pauses between them
// and answers the stored-readings request, as the real meter does on its serial line.
#pragma once

#include "linewriter.h"
#include "scenarios.h"

#include "core/meterframe.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

struct SimulatorOptions
{
    Scenario scenario = Scenario::Ramp;
    double rate = 2.0;       // frames per second
    qint64 count = -1;       // frames to send before exiting; negative: endless
    bool burst = false;      // frames back to back, the line never quiet
    bool quiet = false;      // no status lines on stderr (received bytes are still logged)
    QString linkPath;        // symlink to the slave, empty for none
    double startDelay = 0;   // seconds of silence before the first frame (a meter switched on late)
    bool tee = false;        // a second line that carries the same bytes at the same moments
    bool paced = false;      // byte by byte at the line's pace, from a thread of its own
    double floodSeconds = 0; // random bytes without a pause first (paced only)
};

class MeterSimulator : public QObject
{
    Q_OBJECT
public:
    static constexpr std::uint8_t kStoredReadingsRequest = kEepromRequest;
    // One 18-byte frame at 9600 8N1 takes 18.75 ms on the wire.
    static constexpr int kLineFrameMs = 19;

    explicit MeterSimulator(const SimulatorOptions &options, QObject *parent = nullptr);
    ~MeterSimulator() override; // removes the link and closes the pseudo-terminal

    // Opens the pair, makes the link, and starts sending. False with *error set on failure.
    bool start(QString *error);
    QString slavePath() const { return m_slavePath; }
    // The second line's slave with --tee, else empty.
    QString teeSlavePath() const { return m_teeSlavePath; }
    void printStatistics() const;

Q_SIGNALS:
    // All --count frames went out and the reader had the chance to take them.
    void finished();

private:
    enum class WriteResult
    {
        Written,
        Dropped
    };

    void beginStream();
    void scheduleNextFrame();
    void onFrameTimer();
    void onBurstTimer();
    void onStoredTimer();
    void onDrainTimer();
    void onMasterReadable();
    void onMasterWritable();
    void handleRequest();
    void beginFinish();
    WriteResult writeFrame(const MeterFrame &frame);
    int waitingAtSlave() const;
    void status(const QString &text) const;
    void removeLink();
    void closeAll();

    SimulatorOptions m_options;
    int m_master = -1;
    int m_slave = -1; // held so the line exists while nobody else has the slave open
    QString m_slavePath;
    bool m_linkMade = false;
    int m_teeMaster = -1;
    int m_teeSlave = -1;
    QString m_teeSlavePath;
    quint64 m_teeDropped = 0; // frames the second line could not take whole

    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_pending; // rest of a partly written frame; no new frame starts before it

    QTimer m_frameTimer;  // paced stream
    QTimer m_burstTimer;  // continuous stream
    QTimer m_storedTimer; // answer to a request
    QTimer m_drainTimer;  // waiting for the reader after the last frame
    QTimer m_startTimer;  // the start delay
    QElapsedTimer m_scheduleClock;
    quint64 m_scheduleBase = 0; // frame index at which m_scheduleClock was restarted

    quint64 m_index = 0; // next scenario frame
    quint64 m_sent = 0;
    quint64 m_dropped = 0;
    int m_requests = 0;
    int m_storedNext = -1; // next stored reading to send, -1 when not answering
    bool m_finishing = false;
    QElapsedTimer m_drainClock;
    std::unique_ptr<LineWriter> m_lineWriter; // --paced
};
