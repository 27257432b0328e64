// Every text the program shows in a message box, and the captions those boxes carry. (Why
// a port cannot be opened is put into words by the link, beside the checks that find it.)
#pragma once

#include "csvstyle.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace UserText {

inline const QString kAppTitle = QStringLiteral("Quindle");    // caption of unnamed boxes
inline const QString kMainCaption = QStringLiteral("Vantrel"); // the main window's caption

inline const QString kPortError = QStringLiteral("port error!");
inline const QString kPleaseSave = QStringLiteral("Please save data!");
inline const QString kWantToSave = QStringLiteral("Do you want to save data?");
inline const QString kPrintDataError = QStringLiteral("print data error!"); // the data report
inline const QString kPrinterError = QStringLiteral("printer error!");      // the graph report

// What one journal left by a run that ended without saving held.
struct UnsavedJournal
{
    qint64 found = 0;      // whole readings in it
    qsizetype offered = 0; // the last of them, as many as a log holds
    int gapAfter = 0;      // readings missing between these two; gapBefore 0 when none are
    int gapBefore = 0;
};

// The start-up question about readings earlier runs left unsaved: how many, from how many
// runs, how many were found and how many are offered, and where some are missing.
inline QString UnsavedReadingsQuestion(const QList<UnsavedJournal> &journals)
{
    qsizetype offered = 0;
    QStringList counts;
    for (const UnsavedJournal &j : journals) {
        offered += j.offered;
        counts << QString::number(j.offered);
    }
    QString text =
        journals.size() <= 1
            ? (offered == 1 ? QStringLiteral("The last run ended with 1 reading that was not saved")
                            : QStringLiteral("The last run ended with %1 readings that were not "
                                             "saved")
                                  .arg(offered))
            : QStringLiteral("The last %1 runs ended with %2 readings that were not saved (%3 and "
                             "%4)")
                  .arg(journals.size())
                  .arg(offered)
                  .arg(counts.mid(0, counts.size() - 1).join(QStringLiteral(", ")), counts.last());
    for (qsizetype i = 0; i < journals.size(); ++i) {
        const UnsavedJournal &j = journals.at(i);
        const QString whose = journals.size() <= 1
                                  ? QString()
                                  : QStringLiteral(" in the run of %1 readings").arg(j.offered);
        if (j.gapBefore > 0)
            text += j.gapAfter > 0
                        ? QStringLiteral("; some readings between %1 and %2 are missing%3")
                              .arg(j.gapAfter)
                              .arg(j.gapBefore)
                              .arg(whose)
                        : QStringLiteral("; the readings before %1 are missing%2")
                              .arg(j.gapBefore)
                              .arg(whose);
        if (j.found > j.offered)
            text += QStringLiteral("; %1 readings were found%2, and the last %3 are offered, as "
                                   "many as a log holds")
                        .arg(j.found)
                        .arg(whose)
                        .arg(j.offered);
    }
    return text +
           (offered == 1 ? QStringLiteral(". Save it now?") : QStringLiteral(". Save them now?"));
}

inline QString UnsavedReadingsQuestion(qsizetype count)
{
    return UnsavedReadingsQuestion(QList<UnsavedJournal>{{count, count, 0, 0}});
}

// A report that could not be written: the file and the system's reason.
inline QString SaveFailed(const QString &fileName, const QString &reason)
{
    return QStringLiteral("The data could not be saved to \"%1\": %2").arg(fileName, reason);
}

} // namespace UserText

// Opening a saved run ("Open...") and saving the graph as a picture.
namespace UserText {

inline const QString kOpenTitle = QStringLiteral("Open");
inline const QString kSaveTitle = QStringLiteral("Save");
inline const QString kOpenFilter =
    QStringLiteral("saved runs (*.txt *.csv)|*.txt;*.csv|all files (*)|*");

// A file that is no saved run: the log stays as it was.
inline QString OpenRefused(const QString &fileName, const QString &reason)
{
    return QStringLiteral("\"%1\" cannot be opened: %2 The log is unchanged.")
        .arg(fileName, reason);
}

// Readings from the meter would run on into the opened run.
inline const QString kDisconnectToOpen =
    QStringLiteral("The meter is connected: its readings would run on into the opened file. "
                   "Disconnect it and open the file?");

// A saved run longer than the log.
inline QString OpenedLastReadings(const QString &fileName, qint64 found, qsizetype opened)
{
    return QStringLiteral("\"%1\" holds %2 readings, more than the log's %3: the last %3 were "
                          "opened.")
        .arg(fileName)
        .arg(found)
        .arg(opened);
}

// The main window's caption while it shows an opened file's readings.
inline QString OpenedRunCaption(const QString &fileName)
{
    return QStringLiteral("%1 - %2").arg(kMainCaption, fileName);
}

// The pictures' file types.
inline const QString kPngFilter = QStringLiteral("PNG images (*.png)|*.png");
inline const QString kSvgFilter = QStringLiteral("SVG drawings (*.svg)|*.svg");
inline const QString kPdfFilter = QStringLiteral("PDF documents (*.pdf)|*.pdf");

// Why a picture was not saved when no other reason is known.
inline const QString kPictureNotMade = QStringLiteral("The picture could not be made.");
inline const QString kPdfNotMade = QStringLiteral("The PDF could not be made.");

// The graph's page or its sheet could not be saved.
inline QString PictureFailed(const QString &fileName, const QString &reason)
{
    return QStringLiteral("The graph could not be saved to \"%1\": %2").arg(fileName, reason);
}

// The run view: a file it cannot show, one longer than it shows, a picture not saved.
inline QString RunViewRefused(const QString &fileName, const QString &reason)
{
    return QStringLiteral("\"%1\" cannot be shown: %2").arg(fileName, reason);
}
inline QString RunViewShowsPart(const QString &fileName, qint64 found, qint64 shown)
{
    return QStringLiteral("\"%1\" holds %2 readings; the run view shows %3 of them.")
        .arg(fileName)
        .arg(found)
        .arg(shown);
}
inline QString RunViewPictureFailed(const QString &fileName, const QString &reason)
{
    return QStringLiteral("The run view could not be saved to \"%1\": %2").arg(fileName, reason);
}

} // namespace UserText

// Recording to a file.
namespace UserText {

// The file chosen is the one being recorded to: replacing it would erase it.
inline const QString kRecordingOntoItself =
    QStringLiteral("It is the file being recorded to; the recording goes on in it.");

// The file cannot take a recording.
inline QString CannotRecord(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot record to \"%1\": %2").arg(fileName, reason);
}

// A recording ended on its own (a write failed, the file was taken away).
inline QString RecordingStopped(const QString &reason)
{
    return QStringLiteral("The recording stopped: %1").arg(reason);
}

// The same, with the offer of a new file.
inline QString RecordingStoppedRecordAgain(const QString &reason)
{
    return RecordingStopped(reason) +
           QStringLiteral("\n\nThe readings written before are kept in the file. Record to a new "
                          "file?");
}

inline QString RecordingNotWrittenInTime(const QString &fileName)
{
    return QStringLiteral("\"%1\" was not written to the disk in time.").arg(fileName);
}

inline QString RecordingDiskBehind(const QString &fileName)
{
    return QStringLiteral("\"%1\" is not written fast enough: the disk does not keep up.")
        .arg(fileName);
}

} // namespace UserText

// The spreadsheet-ready export.
namespace UserText {

inline const QString kNothingToExport =
    QStringLiteral("The log holds no readings: there is nothing to export.");

// An export of readings opened from a file that held no times (or none in a form the program
// reads): their time cells are empty.
inline QString ExportedWithoutTimes(qint64 untimed, qint64 count)
{
    const QString why = QStringLiteral("opened from a file that held no times, or none in a form "
                                       "this program reads.");
    if (untimed >= count)
        return QStringLiteral("The export is saved, but its time column is empty: the readings "
                              "were ") +
               why;
    return QStringLiteral("The export is saved, but the time column is empty for %1 of its %2 "
                          "readings: they were ")
               .arg(untimed)
               .arg(count) +
           why;
}

// The save dialog's file types, one a style, `first` first.
inline QString SpreadsheetFilter(CsvStyle first)
{
    QStringList types;
    for (const CsvStyle style : {first, first.other()})
        types << QStringLiteral("CSV for spreadsheets, %1 (*.csv)|*.csv").arg(style.description());
    return types.join(u'|');
}

// The style of the file type chosen in that filter.
inline CsvStyle SpreadsheetFilterStyle(CsvStyle first, int type)
{
    return type == 1 ? first.other() : first;
}

} // namespace UserText

// What is remembered between runs.
namespace UserText {

// Something other than a file stands where the settings are kept (on stderr).
inline QString SettingsPassedOver(const QString &fileName, const QString &kind)
{
    return QStringLiteral("\"%1\" is %2, not a settings file; nothing is remembered in this run.")
        .arg(fileName, kind);
}

} // namespace UserText

// What a name holds when it is no file to write to, and why a file was not saved whole.
namespace UserText {

inline const QString kKindFile = QStringLiteral("a file");
inline const QString kKindFolder = QStringLiteral("a folder");
inline const QString kKindLink = QStringLiteral("a symbolic link");
inline const QString kKindPipe = QStringLiteral("a named pipe (FIFO)");
inline const QString kKindSocket = QStringLiteral("a socket");
inline const QString kKindDevice = QStringLiteral("a device");
inline const QString kKindOther = QStringLiteral("not a regular file");

inline const QString kIsAFolder = QStringLiteral("It is a folder.");
inline const QString kIsALink =
    QStringLiteral("It is a symbolic link; only a file itself is written to.");
// A kind of the list above that is no file.
inline QString IsNotAFile(const QString &kind)
{
    return QStringLiteral("It is %1, not a file.").arg(kind);
}
// The same for kKindOther.
inline QString IsNoFileToWrite(const QString &kind)
{
    return QStringLiteral("It is %1; only a file can be written to.").arg(kind);
}

inline const QString kNoFileName = QStringLiteral("No file name was given.");
inline const QString kNotWrittenCompletely = QStringLiteral("The file was not written completely.");

// A file written as it goes (a recording, the journal) failed.
inline QString FileNotWritten(const QString &fileName, const QString &reason)
{
    return QStringLiteral("\"%1\" cannot be written: %2").arg(fileName, reason);
}
inline QString FileNotOnDisk(const QString &fileName, const QString &reason)
{
    return QStringLiteral("\"%1\" cannot be written to the disk: %2").arg(fileName, reason);
}

} // namespace UserText

// Why a recording cannot start or stopped, and its interval.
namespace UserText {

inline const QString kAnotherRecording =
    QStringLiteral("Another recording is being written to it.");
inline const QString kNotThisRecordingKind =
    QStringLiteral("It holds something other than a recording in this layout and style and is "
                   "left as it is; choose another name.");

inline QString RecordingDeleted(const QString &fileName)
{
    return QStringLiteral("\"%1\" was deleted or moved away.").arg(fileName);
}
inline QString RecordingReplaced(const QString &fileName)
{
    return QStringLiteral("\"%1\" was replaced by another file.").arg(fileName);
}
inline QString RecordingCutShort(const QString &fileName)
{
    return QStringLiteral("\"%1\" was cut short by another program.").arg(fileName);
}

// The intervals taken, up to `maxSeconds`; and a typed one that is none of them.
inline QString RecordingIntervalRange(double maxSeconds)
{
    return QStringLiteral("a number of seconds from 0 (every reading) to %1, to the millisecond")
        .arg(maxSeconds);
}
inline QString RecordingIntervalRefused(const QString &range, const QString &typed)
{
    return QStringLiteral("The recording interval is %1; \"%2\" is not.").arg(range, typed);
}

} // namespace UserText

// The crash journal: on the connection bar's tooltip and on stderr.
namespace UserText {

inline const QString kNoJournalFolder = QStringLiteral("No folder was given for the journal.");
inline const QString kFileOfAnotherUser = QStringLiteral("a file of another user");
inline const QString kFolderOfAnotherUser = QStringLiteral("a folder of another user");
inline const QString kHardLink = QStringLiteral("a file with more than one name (a hard link)");
inline const QString kGoneAsMade = QStringLiteral("gone as soon as it was made");

inline QString NotAJournal(const QString &fileName, const QString &what)
{
    return QStringLiteral("\"%1\" is %2, not a journal of this program; it was left as it is.")
        .arg(fileName, what);
}
inline QString JournalKeptBeside(const QString &folder, const QString &what, const QString &used)
{
    return QStringLiteral("\"%1\" is %2, not a private folder of yours; it was left as it is, and "
                          "the journal is kept in \"%3\".")
        .arg(folder, what, used);
}
inline QString NotYourFolder(const QString &folder, const QString &what)
{
    return QStringLiteral("\"%1\" is %2, not a folder of yours; it was left as it is.")
        .arg(folder, what);
}
inline QString FolderNotMade(const QString &folder, const QString &reason)
{
    return QStringLiteral("The folder \"%1\" cannot be made or opened: %2").arg(folder, reason);
}
inline QString NoFolderBeside(const QString &folder, const QString &what)
{
    return QStringLiteral("\"%1\" is %2, not a private folder of yours, and no folder could be "
                          "made beside it.")
        .arg(folder, what);
}
inline QString FileNotMade(const QString &fileName, const QString &reason)
{
    return QStringLiteral("\"%1\" cannot be made: %2").arg(fileName, reason);
}
inline QString EveryJournalInUse(const QString &folder)
{
    return QStringLiteral("Every journal in \"%1\" is in use.").arg(folder);
}
inline QString JournalNotEmptied(const QString &fileName, const QString &reason)
{
    return QStringLiteral("\"%1\" cannot be emptied: %2").arg(fileName, reason);
}
inline QString JournalRemoved(const QString &fileName)
{
    return QStringLiteral("\"%1\" was removed or moved.").arg(fileName);
}

// The journal's problems as the bar's tooltip says them.
inline QString JournalNotWritten(const QString &problem, int retrySeconds)
{
    return QStringLiteral("The journal cannot be written: %1 The readings are kept in memory, and "
                          "the journal is tried again every %2 s.")
        .arg(problem)
        .arg(retrySeconds);
}
inline QString JournalFarBehind(qint64 readings)
{
    return QStringLiteral("The journal is more than %1 readings behind the log (a slow disk); "
                          "they are kept in memory until it catches up.")
        .arg(readings);
}
inline QString JournalWarningAt(const QString &warning, const QString &fileName)
{
    return QStringLiteral("%1 The journal is \"%2\".").arg(warning, fileName);
}

// On stderr, after "journal: ".
inline QString JournalWholeAgain(const QString &fileName)
{
    return QStringLiteral("%1 holds every reading again").arg(fileName);
}
inline QString JournalWaitsForDisk(qint64 readings)
{
    return QStringLiteral("%1 readings wait for the disk").arg(readings);
}

} // namespace UserText

// The program's own words on stderr: its start, the command line, reports not printed.
namespace UserText {

inline const QString kHeadlessNotInstalled =
    QStringLiteral("the headless program (vantrel-headless) is not installed beside vantrel or in "
                   "its libexec folder.");
inline QString HeadlessNotStarted(const QString &program, const QString &reason)
{
    return QStringLiteral("%1 cannot be started: %2").arg(program, reason);
}
inline QString UnknownOption(const QString &name)
{
    return QStringLiteral("Unknown option '%1'.").arg(name);
}

// "data report", "graph report", "run view", and why the printer did not take it.
inline QString ReportNotPrinted(const QString &report, const QString &reason)
{
    return QStringLiteral("%1 not printed: %2").arg(report, reason);
}

} // namespace UserText

// The headless recorder's command line.
namespace UserText {

inline const QString kRecordOptionsNeedHeadless =
    QStringLiteral("--record, --interval and --csv-style are for --headless.");
inline QString AlarmOptionNeedsHeadless(const QString &option)
{
    return QStringLiteral("--%1 is for --headless; with a window the limits are set in Alarm "
                          "limits\u2026 (Ctrl+Shift+L).")
        .arg(option);
}
inline const QString kHeadlessNeedsPortAndFile =
    QStringLiteral("--headless needs --port PORT and --record FILE.");
inline QString OptionTakes(const QString &option, const QString &what)
{
    return QStringLiteral("--%1 takes %2.").arg(option, what);
}
inline QString LimitRefused(const QString &option, const QString &given)
{
    return QStringLiteral("--%1 takes a number, or main=NUMBER or second=NUMBER: not \"%2\".")
        .arg(option, given);
}
inline QString LimitTwice(const QString &option, const QString &reading)
{
    return QStringLiteral("--%1 is given twice for the %2 reading.").arg(option, reading);
}
inline const QString kAlarmOptionsNeedLimit =
    QStringLiteral("--alarm-unit, --alarm-delay, --alarm-hysteresis and --on-alarm need "
                   "--alarm-high or --alarm-low.");
inline const QString kUnitLetters = QStringLiteral("C, F or K");
inline const QString kSecondsUpToADay = QStringLiteral("a number from 0 to 86400");
inline const QString kOnAlarmNeedsCommand =
    QStringLiteral("--on-alarm needs a command (with every quote closed).");

} // namespace UserText

// The headless recorder's lines on stderr.
namespace UserText {

inline const QString kWaitingForMeter = QStringLiteral("waiting for the meter to come back");
inline const QString kOnline = QStringLiteral("ONLINE");
inline const QString kAligning = QStringLiteral("ALIGNING");
inline const QString kOffline = QStringLiteral("OFFLINE");

inline QString MeterLost(const QString &port, const QString &reason)
{
    return QStringLiteral("%1: %2; ").arg(port, reason) + kWaitingForMeter;
}
inline QString MeterBack(const QString &port)
{
    return QStringLiteral("%1: the meter is back").arg(port);
}
// intervalSeconds 0: every reading.
inline QString RecordingFrom(const QString &port, const QString &fileName, double intervalSeconds)
{
    return QStringLiteral("recording from %1 to \"%2\"%3")
        .arg(port, fileName,
             intervalSeconds > 0 ? QStringLiteral(", one reading every %1 s").arg(intervalSeconds)
                                 : QString());
}
// The line every few seconds: the link's state (one of the four above), the readings taken
// and recorded, the batches of bytes the link threw away ("0 batches").
inline QString RecorderStatus(const QString &state, const QString &port, qint64 readings,
                              qint64 recorded, const QString &fileName, const QString &discarded)
{
    return QStringLiteral("%1 %2; %3 readings, %4 recorded to \"%5\"; %6 discarded")
        .arg(state, port)
        .arg(readings)
        .arg(recorded)
        .arg(fileName, discarded);
}
inline QString RecorderStopped(const QString &status)
{
    return QStringLiteral("stopped; ") + status;
}

} // namespace UserText

// Why the printer did not take a report (on stderr, after the report's name).
namespace UserText {

inline const QString kNoDefaultPrinter = QStringLiteral("There is no default printer.");
inline const QString kNoA4 = QStringLiteral("A4 paper is not offered.");
inline const QString kDocumentNotStarted =
    QStringLiteral("The printer could not start the document.");
inline const QString kDocumentNotOpen = QStringLiteral("The document is not open.");
inline const QString kPageNotStarted = QStringLiteral("The printer could not start a page.");
inline const QString kDocumentNotFinished = QStringLiteral("The document could not be finished.");
inline const QString kNoCups =
    QStringLiteral("The printing system (CUPS) is not installed or cannot be loaded.");

} // namespace UserText

// Why a file is no saved run (after "... cannot be opened: " or "... cannot be shown: ").
namespace UserText {

inline const QString kNotARegularFile = QStringLiteral("It is not a regular file.");
inline const QString kIsEmpty = QStringLiteral("It is empty.");
inline const QString kOpeningCancelled = QStringLiteral("The opening was cancelled.");
inline const QString kNoSavedRun =
    QStringLiteral("It is neither a text report nor a CSV file of this program: its first line is "
                   "neither a report's title nor a CSV heading of the program's.");
inline const QString kHoldsNoReadings = QStringLiteral("It holds no readings.");
inline const QString kLineTooLong = QStringLiteral("it is too long");

// A line that is no reading, and why when that is known.
inline QString NotAReading(qint64 line)
{
    return QStringLiteral("Line %1 is not a reading as this program writes it.").arg(line);
}
inline QString NotAReading(qint64 line, const QString &why)
{
    return QStringLiteral("Line %1 is not a reading as this program writes it: %2.")
        .arg(line)
        .arg(why);
}

} // namespace UserText
