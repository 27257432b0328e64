#include "promptedsave.h"

#include "core/textreport.h"
#include "core/usertexts.h"
#include "ui/main/prompts.h"

#include <QDir>

SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray()> &bytes)
{
    const QString fileName = prompts.saveFileName(QStringLiteral("Save"), filter);
    if (fileName.isEmpty()) return SaveResult::Cancelled;
    const SaveOutcome outcome = SaveBytes(fileName, bytes());
    if (!outcome.ok) {
        prompts.message(UserText::SaveFailed(QDir::toNativeSeparators(fileName), outcome.error));
        return SaveResult::Failed;
    }
    return SaveResult::Written;
}

Settled AskToSave(Prompts &prompts, const QString &question, const QString &caption,
                  const std::function<SaveResult()> &save, AfterCancel afterCancel)
{
    for (;;) {
        switch (prompts.askYesNoOrLater(question, caption)) {
        case Prompts::Answer::Later:
            return Settled::Kept;
        case Prompts::Answer::No:
            return Settled::GivenUp;
        case Prompts::Answer::Yes:
            switch (save()) {
            case SaveResult::Written:
                return Settled::Saved;
            case SaveResult::Cancelled:
                if (afterCancel == AfterCancel::Keep) return Settled::Kept;
                break;
            case SaveResult::Failed:
                break; // never given up unsaved: ask again
            }
            break;
        }
    }
}
