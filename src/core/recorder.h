// A recording: every reading received (or the first of each interval) appended to a file in the
// spreadsheet-ready format, past the log's limit, as it arrives. The file is written on a
// thread of its own, a line at a time and synced at most once a second; a write that fails
// ends the recording with the reason and leaves the file holding every whole line written.
#pragma once

#include "sharedstate.h"

#include <functional>
#include <memory>
#include <QObject>
#include <QString>

class Recorder : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        int syncIntervalMs = 1000;
        // How long stop() waits for a slow disk before leaving the rest to the thread.
        int stopWaitMs = 10000;
    };

    // What to do with a file that holds something already.
    enum class Existing
    {
        Replace,  // the user agreed to overwrite it (the file dialog asked)
        Continue, // a recording is continued after its last whole line; anything else refused
    };

    explicit Recorder(QObject *parent = nullptr);
    Recorder(Options options, QObject *parent = nullptr);
    ~Recorder() override; // writes and syncs as stop() does, telling nobody

    // Opens the file and writes the heading. False when it cannot be had (error() says why);
    // a recording that runs is stopped first. intervalSeconds 0 keeps every reading.
    bool start(const QString &path, double intervalSeconds, Existing existing = Existing::Replace);
    // Every line handed over reaches the file and is synced, then it is closed. False (and
    // failed() told) when that did not succeed.
    bool stop();

    // A reading received: counted, and written when it is the first of its interval.
    void take(const DataRecord &record);

    bool isRecording() const { return m_writer != nullptr; }
    QString filePath() const { return m_path; }
    QString error() const { return m_error; }
    double intervalSeconds() const { return m_intervalMs / 1000.0; }
    qint64 received() const { return m_received; } // since the recording began
    qint64 kept() const { return m_kept; }

Q_SIGNALS:
    // A write failed: the recording has stopped, and the file keeps what was written.
    void failed(const QString &reason);
    // Started or stopped, by the user or by a failure.
    void recordingChanged(bool recording);

private:
    class Writer;
    void writerFailed(quint64 generation, const QString &reason);

    Options m_options;
    std::unique_ptr<Writer> m_writer;
    quint64 m_generation =
        0; // of the running recording; a late failure of an earlier one is ignored
    QString m_path;
    QString m_error;
    qint64 m_intervalMs = 0;
    qint64 m_received = 0;
    qint64 m_kept = 0;
    qint64 m_intervalStart = 0; // ms since the epoch of the interval the last kept reading opened
    bool m_anyKept = false;
};

// Why the path cannot take a recording, or empty; and the file opened for it. Exposed for tests.
namespace RecordingFile {
struct Opened
{
    int fd = -1;
    bool hasHeading = false;
    QString error;
};
Opened open(const QString &path, Recorder::Existing existing);
} // namespace RecordingFile
