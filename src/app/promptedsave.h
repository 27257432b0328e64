// Saving through the save dialog, the one road of every save command: ask for a name, write
// the bytes, tell the user when it failed.
#pragma once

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
// counts as written.
SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray()> &bytes);
// The same where the filter offers several file types: the bytes of the type chosen.
SaveResult SaveWithPrompt(Prompts &prompts, const QString &filter,
                          const std::function<QByteArray(int type)> &bytes);
