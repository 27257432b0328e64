// A run without a window: the meter's port opened through the link's connect sequence, every
// reading logged, journalled and recorded by the run's owner, a one-line status on stderr every
// few seconds, and a clean stop that leaves everything written. Needs Qt Core and Serial Port
// only.
#pragma once

#include "core/clock.h"
#include "core/runlog.h"
#include "headlessalarms.h"
#include "link/meterlink.h"

#include <memory>
#include <QObject>
#include <QTimer>

class HeadlessRun : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString port;
        QString recordPath;
        double intervalSeconds = 0;
        CsvStyle csvStyle;
        QString journalFolder; // empty: no journal
        QString byIdRoot = QStringLiteral("/dev/serial/by-id");
        int statusEveryMs = 5000;
        AlarmSettings alarms; // none on: no alarms
        QStringList onAlarm;  // the command run on each rise and fall, split into words
    };

    explicit HeadlessRun(Options options, QObject *parent = nullptr);
    ~HeadlessRun() override;

    // Opens the journal, the port and the recording. False with the reason on stderr: the
    // program ends.
    bool start();
    // Takes what the link found before its close, ends the recording written and synced, and
    // quits the event loop with exitCode().
    void stop();
    int exitCode() const { return m_exitCode; }

    // The status line as printed.
    QString statusLine() const;

private:
    void takeFrame(const ArrivedFrame &frame);
    void recordingFailed(const QString &reason);
    void say(const QString &text) const;

    Options m_options;
    SystemClock m_clock;
    RunLog m_run;
    std::unique_ptr<HeadlessAlarms> m_alarms; // while a limit is on
    MeterLink m_link;
    QTimer m_status;
    qint64 m_readings = 0;
    int m_exitCode = 0;
    bool m_stopping = false;
    bool m_waiting = false; // for the vanished meter to come back
};
