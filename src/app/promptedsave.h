// Saving through the save dialog, the one road of every save command: ask for a name, write
// the bytes, tell the user when it failed; and the one question that asks to save readings
// before they would be given up.
#pragma once

#include "core/usertexts.h"

#include <functional>
#include <QByteArray>
#include <QString>

class Prompts;

enum class SaveResult
{
    Written,
    Cancelled,
    Failed
};

inline const QString kTextFilter = QStringLiteral("text files (*.txt)|*.txt");
inline const QString kCsvFilter = QStringLiteral("csv files (*.csv)|*.csv");

// The bytes are made only once a name is chosen; a failure is told to the user and never
// counts as written. A file written is told to the prompts as succeeded.
SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray()> &bytes);

// What a failed save tells: the file's name as shown and the reason.
using SaveFailedText = QString (*)(const QString &fileName, const QString &reason);

// The same for bytes that can fail to be made (a picture): they come back empty with the reason
// in `why`, and that is told as a failed write is, in the words of `failed`.
SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray(QString &why)> &bytes,
                          SaveFailedText failed);

// What became of readings the user was asked to save.
enum class Settled
{
    Saved,   // written to a file
    GivenUp, // the user said No
    Kept,    // neither: Escape or the close box (or a cancelled dialog), so nothing is given up
};

// What a cancelled save dialog means: the readings are kept, or the question comes again.
enum class AfterCancel
{
    Keep,
    AskAgain,
};

// Asks the question until the readings are saved or given up; only an explicit No gives them
// up, and a save that fails asks again.
Settled AskToSave(Prompts &prompts, const QString &question, const QString &caption,
                  const std::function<SaveResult()> &save, AfterCancel afterCancel);

// The same where the filter offers several file types: the bytes of the type chosen.
SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray(int type)> &bytes);
