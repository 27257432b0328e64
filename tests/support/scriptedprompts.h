// Prompts that answer from a script and record what was asked, for tests.
#pragma once

#include "ui/main/prompts.h"

#include <functional>
#include <QList>
#include <QStringList>

class ScriptedPrompts final : public Prompts
{
public:
    struct Asked
    {
        QString kind;                              // "message", "question", "save", "open"
        QString text;                              // message text, question text, or dialog title
        QString caption;                           // caption, or the save dialog's filter
        Severity severity = Severity::Information; // a message's
    };

    void message(const QString &text, const QString &caption = kAppTitle,
                 Severity severity = Severity::Information) override;
    // A scripted Later is No here, as a Yes/No box answers Escape.
    Answer askYesNo(const QString &text, const QString &caption = kAppTitle) override;
    Answer askYesNoOrLater(const QString &text, const QString &caption = kAppTitle) override;
    QString saveFileName(const QString &title, const QString &filter) override;
    // Takes its name from fileNames and its type from fileTypes (0 when that runs out).
    SaveChoice saveFileAndType(const QString &title, const QString &filter) override;
    // Takes its name from fileNames too.
    QString openFileName(const QString &title, const QString &filter) override;
    // Noted in succeededFiles.
    void succeeded(const QString &fileName) override { succeededFiles << fileName; }

    // Answers are taken in order; when a list runs out: No, and cancel (empty name).
    QList<Answer> answers;
    QStringList fileNames;
    QList<int> fileTypes;
    // Runs inside the modal moment, as events would while a real box is open.
    std::function<void()> whileOpen;

    QList<Asked> asked;
    QStringList succeededFiles; // the files saved or opened as asked, in order
    int count(const QString &kind) const;
    QStringList texts(const QString &kind) const;
    QList<Severity> severities() const; // of the messages
};
