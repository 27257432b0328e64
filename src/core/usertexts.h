// Every text the program shows in a message box, and the captions those boxes carry. (Why
// a port cannot be opened is put into words by the link, beside the checks that find it.)
#pragma once

#include <QString>

namespace UserText {

inline const QString kAppTitle = QStringLiteral("Quindle");    // caption of unnamed boxes
inline const QString kMainCaption = QStringLiteral("Vantrel"); // the main window's caption

inline const QString kPortError = QStringLiteral("port error!");
inline const QString kPleaseSave = QStringLiteral("Please save data!");
inline const QString kWantToSave = QStringLiteral("Do you want to save data?");
inline const QString kPrintDataError = QStringLiteral("print data error!"); // the data report
inline const QString kPrinterError = QStringLiteral("printer error!");      // the graph report

// Readings a journal kept from a run that ended without saving them.
inline QString UnsavedReadingsQuestion(qsizetype count)
{
    return count == 1 ? QStringLiteral("The last run ended with 1 reading that was not saved. "
                                       "Save it now?")
                      : QStringLiteral("The last run ended with %1 readings that were not saved. "
                                       "Save them now?")
                            .arg(count);
}

// A report that could not be written: the file and the system's reason.
inline QString SaveFailed(const QString &fileName, const QString &reason)
{
    return QStringLiteral("The data could not be saved to \"%1\": %2").arg(fileName, reason);
}

} // namespace UserText
