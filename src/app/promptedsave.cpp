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
