#include "promptedsave.h"

#include "core/textreport.h"
#include "core/usertexts.h"
#include "ui/main/prompts.h"

#include <QDir>

namespace {

SaveResult SaveNamed(Prompts &prompts, const QString &fileName,
                     const std::function<QByteArray()> &bytes)
{
    if (fileName.isEmpty()) return SaveResult::Cancelled;
    const SaveOutcome outcome = SaveBytes(fileName, bytes());
    if (!outcome.ok) {
        prompts.message(UserText::SaveFailed(QDir::toNativeSeparators(fileName), outcome.error),
                        UserText::kAppTitle, Prompts::Severity::Critical);
        return SaveResult::Failed;
    }
    return SaveResult::Written;
}

} // namespace

SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray()> &bytes)
{
    return SaveNamed(prompts, prompts.saveFileName(QStringLiteral("Save"), filter), bytes);
}

SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray(int type)> &bytes)
{
    const Prompts::SaveChoice choice = prompts.saveFileAndType(QStringLiteral("Save"), filter);
    return SaveNamed(prompts, choice.fileName, [&] { return bytes(choice.type); });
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
