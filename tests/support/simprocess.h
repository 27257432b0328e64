// The meter simulator as a child process for tests: started from $METERSIM, its slave path read
// from its first line of output, stopped when the object goes.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class SimProcess
{
public:
    SimProcess() = default;
    ~SimProcess(); // stop()
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // The simulator binary named by $METERSIM; empty when unset.
    static QString program();

    // Starts the simulator with args and waits up to timeoutMs for the slave path on its first
    // line of output. False (errorString() says why) when it did not start or printed none.
    bool start(const QStringList &args, int timeoutMs = 30000);
    QString slavePath() const { return m_slavePath; }
    // The second line of output (the --tee line's slave path), waiting for it; empty if none.
    QString secondLine(int timeoutMs = 30000);
    QString errorString() const { return m_error; }

    // Everything the simulator wrote on stderr so far.
    QByteArray stderrLog();
    bool waitForStderr(const QByteArray &needle, int timeoutMs = 30000);

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    bool waitForExit(int timeoutMs = 30000);
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

    // SIGTERM, so the simulator cleans up; killed if it does not end in time.
    void stop(int timeoutMs = 10000);

private:
    QProcess m_process;
    QString m_slavePath;
    QString m_error;
    QByteArray m_stdout;
    QByteArray m_stderr;
};
