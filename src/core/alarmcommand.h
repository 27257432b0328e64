// The command the user gives to be run on each rise and fall: started without a shell, with
// the alarm's facts in its environment, one at a time in the order the alarms happened.
#pragma once

#include "alarmrules.h"

#include <functional>
#include <optional>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// The words of a command line as a POSIX shell splits them: blanks between words, '...' taken
// as it stands, "..." with \\ \" \$ \` escaped, a backslash escaping the next character
// outside quotes. Nothing is expanded. None when a quote is not closed or no word is given.
std::optional<QStringList> SplitCommandWords(const QString &line);

class AlarmCommand : public QObject
{
    Q_OBJECT
public:
    // Alarms that wait while a slow command runs; more are dropped, and said.
    static constexpr int kMaxWaiting = 100;

    // `command`: the program, then its arguments. `say` tells what went wrong.
    AlarmCommand(QStringList command, std::function<void(const QString &)> say,
                 QObject *parent = nullptr);
    // Gives a running command a few seconds to end before it is stopped.
    ~AlarmCommand() override;

    void run(const AlarmEvent &event);
    bool busy() const { return m_process.state() != QProcess::NotRunning; }

private:
    void startNext();
    void finished(int exitCode, QProcess::ExitStatus status);

    QStringList m_command;
    std::function<void(const QString &)> m_say;
    QProcess m_process;
    QList<QProcessEnvironment> m_waiting;
    int m_dropped = 0;
};
