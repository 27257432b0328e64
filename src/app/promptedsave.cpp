/*
 * Every save command ends in SaveNamed. The public overloads get a file name from the prompts and
 * wrap their byte maker into the form that can report a reason. SaveNamed then makes the bytes,
 * writes them through SaveBytes and tells the user how it went. AskToSave loops on a three-way
 * question and calls the caller's save on Yes, until an answer settles what becomes of the
 * readings.
 */
#include "promptedsave.h"

#include "core/textreport.h"
#include "core/usertexts.h"
#include "ui/main/prompts.h"

#include <QDir>

namespace {

SaveResult SaveNamed(Prompts &prompts, const QString &fileName,
                     const std::function<QByteArray(QString &why)> &bytes,
                     SaveFailedText failed = UserText::SaveFailed)
{
    // An empty name is taken as a cancelled dialog, and the bytes are never made then.
    if (fileName.isEmpty()) return SaveResult::Cancelled;
    QString why;
    const QByteArray made = bytes(why);
    // A reason set by the maker skips the write altogether and is reported the same way as a
    // failed write, so bytes that could not be made are never written.
    const SaveOutcome outcome = why.isEmpty() ? SaveBytes(fileName, made) : SaveOutcome{false, why};
    if (!outcome.ok) {
        prompts.message(failed(QDir::toNativeSeparators(fileName), outcome.error),
                        UserText::kAppTitle, Prompts::Severity::Critical);
        return SaveResult::Failed;
    }
    prompts.succeeded(fileName);
    return SaveResult::Written;
}

} // namespace

SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray()> &bytes)
{
    // The plain maker cannot fail, so it is wrapped to ignore `why`; only the write itself can
    // fail here.
    return SaveNamed(prompts, prompts.saveFileName(UserText::kSaveTitle, filter),
                     [&](QString &) { return bytes(); });
}

SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray(QString &why)> &bytes,
                          SaveFailedText failed)
{
    return SaveNamed(prompts, prompts.saveFileName(UserText::kSaveTitle, filter), bytes, failed);
}

SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray(int type)> &bytes)
{
    const Prompts::SaveChoice choice = prompts.saveFileAndType(UserText::kSaveTitle, filter);
    // `choice.type` is read only when SaveNamed calls the maker, and that happens after a name was
    // chosen.
    return SaveNamed(prompts, choice.fileName, [&](QString &) { return bytes(choice.type); });
}

Settled AskToSave(Prompts &prompts, const QString &question, const QString &caption,
                  const std::function<SaveResult()> &save, AfterCancel afterCancel)
{
    // Only Later, No or a written save return. A failed save falls out of both switches and asks
    // the question again, and so does a cancelled dialog under AfterCancel::AskAgain.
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
