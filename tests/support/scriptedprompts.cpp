/*
 * Plays the user's part in every prompt: each call is logged in asked with its kind, and the
 * answers, file names and file types queued by the test are handed out first to last. An empty
 * queue gives No, an empty file name or type 0. whileOpen, when set, runs after logging and before
 * the answer is taken.
 */
#include "scriptedprompts.h"

void ScriptedPrompts::message(const QString &text, const QString &caption, Severity severity)
{
    asked.append({QStringLiteral("message"), text, caption, severity});
    if (whileOpen) whileOpen();
}

Prompts::Answer ScriptedPrompts::askYesNo(const QString &text, const QString &caption)
{
    asked.append({QStringLiteral("question"), text, caption});
    if (whileOpen) whileOpen();
    const Answer answer = answers.isEmpty() ? Answer::No : answers.takeFirst();
    // askYesNo offers no Later, so a queued Later is used up and given as No.
    return answer == Answer::Later ? Answer::No : answer;
}

Prompts::Answer ScriptedPrompts::askYesNoOrLater(const QString &text, const QString &caption)
{
    asked.append({QStringLiteral("question"), text, caption});
    if (whileOpen) whileOpen();
    return answers.isEmpty() ? Answer::No : answers.takeFirst();
}

QString ScriptedPrompts::saveFileName(const QString &title, const QString &filter)
{
    asked.append({QStringLiteral("save"), title, filter});
    if (whileOpen) whileOpen();
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

Prompts::SaveChoice ScriptedPrompts::saveFileAndType(const QString &title, const QString &filter)
{
    // Logged once as save; one file name and one file type are taken.
    const QString name = saveFileName(title, filter);
    return {name, fileTypes.isEmpty() ? 0 : fileTypes.takeFirst()};
}

QString ScriptedPrompts::openFileName(const QString &title, const QString &filter)
{
    asked.append({QStringLiteral("open"), title, filter});
    if (whileOpen) whileOpen();
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

int ScriptedPrompts::count(const QString &kind) const
{
    int n = 0;
    for (const Asked &a : asked)
        n += a.kind == kind ? 1 : 0;
    return n;
}

QStringList ScriptedPrompts::texts(const QString &kind) const
{
    QStringList out;
    for (const Asked &a : asked)
        if (a.kind == kind) out << a.text;
    return out;
}

QList<Prompts::Severity> ScriptedPrompts::severities() const
{
    QList<Severity> out;
    for (const Asked &a : asked)
        if (a.kind == QLatin1String("message")) out << a.severity;
    // Questions are logged without a severity, so only messages count.
    return out;
}
