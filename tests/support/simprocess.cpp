/*
 * Runs the $METERSIM simulator as a child process for tests. Call start() first: it checks the
 * binary, launches it and reads stdout until the first line, the slave path, arrives. Stdout and
 * stderr collect in m_stdout and m_stderr across calls, so secondLine() and stderrLog() keep
 * everything read so far.
 */
#include "simprocess.h"

#include <QFileInfo>
#include <QTest>

SimProcess::~SimProcess()
{
    // stop() returns at once if the child has already ended.
    stop();
}

QString SimProcess::program()
{
    return qEnvironmentVariable("METERSIM");
}

bool SimProcess::start(const QStringList &args, int timeoutMs)
{
    const QString binary = program();
    // Checked before starting, so an unset variable gives a readable error.
    if (binary.isEmpty() || !QFileInfo(binary).isExecutable()) {
        m_error = QStringLiteral("METERSIM does not name an executable: '%1'").arg(binary);
        return false;
    }
    m_process.start(binary, args);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(binary, m_process.errorString());
        return false;
    }
    // qWaitFor keeps the event loop running while it polls, and a child that exits early ends the
    // wait before the timeout.
    const bool gotLine = QTest::qWaitFor(
        [this] {
            m_stdout += m_process.readAllStandardOutput();
            return m_stdout.contains('\n') || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    // One last read catches output that came after the final poll.
    m_stdout += m_process.readAllStandardOutput();
    if (!gotLine || !m_stdout.contains('\n')) {
        m_error = QStringLiteral("no slave path from the simulator; stderr: %1")
                      .arg(QString::fromLocal8Bit(stderrLog()));
        return false;
    }
    // Only the text before the first newline; later lines stay in m_stdout for secondLine().
    m_slavePath = QString::fromLocal8Bit(m_stdout.left(m_stdout.indexOf('\n'))).trimmed();
    return !m_slavePath.isEmpty();
}

QString SimProcess::secondLine(int timeoutMs)
{
    // Not there in time: the lines below tell.
    [[maybe_unused]] const bool got = QTest::qWaitFor(
        [this] {
            m_stdout += m_process.readAllStandardOutput();
            return m_stdout.count('\n') >= 2 || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    const QList<QByteArray> lines = m_stdout.split('\n');
    // Two newlines split into at least three parts, e.g. "a\nb\n" into {"a","b",""}, so the second
    // line is complete only then.
    return lines.size() >= 3 ? QString::fromLocal8Bit(lines[1]).trimmed() : QString();
}

QByteArray SimProcess::stderrLog()
{
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}

bool SimProcess::waitForStderr(const QByteArray &needle, int timeoutMs)
{
    return QTest::qWaitFor([&] { return stderrLog().contains(needle); }, timeoutMs);
}

bool SimProcess::waitForExit(int timeoutMs)
{
    const bool ended =
        QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    // Drains stderr so the log holds what the child wrote before it ended.
    stderrLog();
    return ended;
}

void SimProcess::stop(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    // terminate first so the simulator can clean up; kill only if it outlives the wait.
    if (!waitForExit(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
    }
}
