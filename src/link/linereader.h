// The reader thread's half of the link: it owns the serial port, stamps each read with a
// monotonic time and finds the frames in it, so that a busy window thread never decides where
// a frame ends. It is driven only through its thread's event queue and answers with signals;
// it holds nothing that another thread reads.
#pragma once

#include "framefinder.h"
#include "porterrors.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;
class SerialPortService;

class LineReader : public QObject
{
    Q_OBJECT
public:
    static constexpr SteadyNs kNoPauseNoticeNs = 2'000'000'000; // aligning this long: say why
    static constexpr int kDropReportMs = 1000; // counts of dropped bytes go out at most this often

    struct Opened
    {
        bool ok = false;
        quint64 session = 0; // tags what this open's port reports
        PortError error;     // why not, when !ok
        QString devicePath;
    };

    explicit LineReader(QObject *parent = nullptr);

    // Tokens that order the two threads' hand-overs for ThreadSanitizer (see handover.h).
    void *toWindow() { return &m_toWindow; }
    void *toReader() { return &m_toReader; }

    // Opens the port and starts looking for a pause. Call on the reader thread.
    Opened open(const QString &portName);
    // Closes the port; the counts so far go out at once.
    void close();
    // Sends the bytes in order; nothing when closed.
    void send(const QByteArray &bytes);

Q_SIGNALS:
    // Whole frames in order of arrival, as many as one read completed.
    void framesFound(const QList<ArrivedFrame> &frames);
    // The line paused: frames are found from here on.
    void aligned(quint64 session);
    // The device went away; the port is closed already.
    void deviceLost(quint64 session, const QString &reason);
    void dropsCounted(quint64 session, const LinkDrops &drops);
    // True once the line has gone kNoPauseNoticeNs without a pause while aligning; false when
    // it pauses at last.
    void noPauses(quint64 session, bool none);

private:
    void onInput();
    void onDecisionDue();
    void afterFinder();
    void scheduleDecision(SteadyNs now);
    void reportDrops();

    SerialPortService *m_port = nullptr;
    QTimer *m_decision = nullptr; // fires when a pause after the last byte would decide something
    QTimer *m_dropReport = nullptr;
    FrameFinder m_finder;
    LinkDrops m_reported;
    quint64 m_session = 0;
    bool m_wasAligned = false;
    bool m_noPausesTold = false;
    char m_toWindow = 0;
    char m_toReader = 0;
};
