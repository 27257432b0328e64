/*
 * Runs the user's alarm command once per alarm, one process at a time. run() builds an environment
 * from the alarm's facts and queues it, and startNext() starts the next queued one when the
 * process is idle. A finish, or a failed start, queues another startNext() through the event loop.
 * At most kMaxWaiting environments wait; alarms beyond that are counted as dropped and reported
 * when the next command starts. SplitCommandWords turns a command line into the program and its
 * arguments for the constructor.
 */
#include "alarmcommand.h"

#include "alarmtexts.h"

#include <QMetaObject>

namespace {

// How long the destructor waits for a command that is still running.
constexpr int kEndWaitMs = 3000;

} // namespace

// Scans one character at a time: a blank ends the current word, while a quote or a backslash adds
// to the word without ending it. For example, x 'a b'c gives the two words x and a bc.
std::optional<QStringList> SplitCommandWords(const QString &line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u' ' || c == u'\t' || c == u'\n') {
            // std::exchange hands the word over and leaves it empty for the next one.
            if (inWord) words.append(std::exchange(word, {}));
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == u'\\') {
            // A backslash at the end of the line has nothing to escape, so the line is refused.
            if (++i == line.size()) return std::nullopt;
            word += line.at(i);
        } else if (c == u'\'') {
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0) return std::nullopt;
            word += line.mid(i + 1, end - i - 1);
            // i lands on the closing quote, and the loop's ++i steps past it.
            i = end;
        } else if (c == u'"') {
            for (++i;; ++i) {
                if (i == line.size()) return std::nullopt;
                const QChar q = line.at(i);
                if (q == u'"') break;
                if (q == u'\\' && i + 1 < line.size() &&
                    QStringView(u"\\\"$`").contains(line.at(i + 1)))
                    ++i;
                word += line.at(i);
            }
        } else {
            word += c;
        }
    }
    if (inWord) words.append(word);
    // A line of only blanks has no program to run; '' still gives one empty word.
    if (words.isEmpty()) return std::nullopt;
    return words;
}

AlarmCommand::AlarmCommand(QStringList command, std::function<void(const QString &)> say,
                           QObject *parent)
    : QObject(parent), m_command(std::move(command)), m_say(std::move(say))
{
    // Its output is the user's: it goes where ours goes.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The command reads nothing from this program: its input is the null device.
    m_process.setStandardInputFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::finished, this, &AlarmCommand::finished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a command that never started ends without finished().
        if (error != QProcess::FailedToStart) return;
        m_say(QStringLiteral("the alarm command %1 could not be started: %2")
                  .arg(m_command.first(), m_process.errorString()));
        // Not from inside the process's own report.
        QMetaObject::invokeMethod(this, &AlarmCommand::startNext, Qt::QueuedConnection);
    });
}

AlarmCommand::~AlarmCommand()
{
    // Disconnected first, so that the waiting and any stop below cannot reach finished() or
    // startNext() on an object being destroyed.
    m_process.disconnect(this);
    if (!m_waiting.isEmpty())
        m_say(QStringLiteral("%1 alarms were not given to the alarm command: the run ended")
                  .arg(m_waiting.size()));
    // A command still running after kEndWaitMs is reported as stopped; the QProcess member ends it
    // as it is destroyed.
    if (busy() && !m_process.waitForFinished(kEndWaitMs))
        m_say(QStringLiteral("the alarm command %1 was stopped: the run ended")
                  .arg(m_command.first()));
}

void AlarmCommand::run(const AlarmEvent &event)
{
    if (m_command.isEmpty()) return;
    // Each alarm gets this program's whole environment, plus the alarm's names, which replace any
    // existing name that is the same.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : AlarmEnvironment(event))
        environment.insert(name, value);
    // With 100 environments waiting, the 101st alarm is dropped. Only the first drop of a streak
    // is said here; the count is said when the queue moves on.
    if (m_waiting.size() >= kMaxWaiting) {
        if (m_dropped++ == 0)
            m_say(QStringLiteral("the alarm command is slow: alarms are dropped until it "
                                 "catches up"));
        return;
    }
    m_waiting.append(environment);
    if (!busy()) startNext();
}

void AlarmCommand::startNext()
{
    // Called from run(), from finished() and after a failed start; it starts nothing while a
    // command runs or while nothing waits.
    if (m_waiting.isEmpty() || busy()) return;
    // The dropped count is told and reset as the queue moves on, so each streak of drops is said
    // once with its size.
    if (m_dropped > 0) {
        m_say(QStringLiteral("%1 alarms were not given to the alarm command").arg(m_dropped));
        m_dropped = 0;
    }
    m_process.setProcessEnvironment(m_waiting.takeFirst());
    m_process.start(m_command.first(), m_command.mid(1));
}

void AlarmCommand::finished(int exitCode, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit)
        m_say(QStringLiteral("the alarm command %1 ended abnormally").arg(m_command.first()));
    else if (exitCode != 0)
        m_say(QStringLiteral("the alarm command %1 ended with status %2")
                  .arg(m_command.first())
                  .arg(exitCode));
    // Queued rather than called here, so the next start happens after QProcess has finished its
    // own report.
    QMetaObject::invokeMethod(this, &AlarmCommand::startNext, Qt::QueuedConnection);
}
