/*
 * Puts the recording commands into the command menu and keeps the chosen interval in step with the
 * settings, the menu's checked entry and a running recording. The interval is read from the
 * settings once, at construction. Each later change goes through chooseInterval, which stores it,
 * passes it to the recording and marks the menu again. The start and failure of a recording come
 * back through the Recording's signals: a failure offers to record again, and a change of state
 * enables Stop and hands the owner the file's path.
 */
#include "recordingcommands.h"

#include "commandmenu.h"
#include "core/csvstyle.h"
#include "core/recordinginterval.h"
#include "core/runlog.h"
#include "core/settings.h"
#include "core/spreadsheetcsv.h"
#include "core/usertexts.h"
#include "promptedsave.h"
#include "ui/main/prompts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>

// The order counts: markInterval finds the checked entry by its index in this list, and the menu
// entries are added in this same order.
const QList<double> RecordingCommands::kIntervals{0, 1, 10, 60};

namespace {

QString IntervalText(double seconds)
{
    // Zero or less means every reading. For example, 10 shows as "10 s" in the user's locale, and
    // 60 shows as "1 min".
    if (seconds <= 0) return QStringLiteral("every reading");
    if (seconds == 60) return QStringLiteral("1 min");
    return QStringLiteral("%1 s").arg(QLocale().toString(seconds, 'g', 12));
}

} // namespace

RecordingCommands::RecordingCommands(RunLog &run, Prompts &prompts, Settings &settings,
                                     CommandMenu &menu,
                                     std::function<void(const QString &)> showRecordingIn,
                                     QObject *parent)
    : QObject(parent), m_run(run), m_prompts(prompts), m_settings(settings),
      m_showRecording(std::move(showRecordingIn))
{
    // A stored interval that is absent or not accepted by IsRecordingInterval falls back to 0,
    // every reading.
    const double stored = settings.recordingInterval().value_or(0);
    m_interval = IsRecordingInterval(stored) ? stored : 0;

    menu.addSeparator();
    m_record = menu.add(QStringLiteral("Record to file…"), QKeySequence(QStringLiteral("Ctrl+R")));
    m_stop =
        menu.add(QStringLiteral("Stop recording"), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    m_intervalMenu = menu.menu()->addMenu(QStringLiteral("Recording interval"));
    m_intervalMenu->setObjectName(QStringLiteral("recordingIntervalMenu"));
    // The group makes the entries exclusive, so checking one in markInterval unchecks the others.
    // The typed entry joins last, which matches m_intervalActions.
    auto *group = new QActionGroup(this);
    for (const double seconds : kIntervals) {
        QAction *choice = m_intervalMenu->addAction(IntervalText(seconds));
        // Each named entry captures its own seconds by value, so each entry chooses its own
        // interval.
        connect(choice, &QAction::triggered, this, [this, seconds] { chooseInterval(seconds); });
        m_intervalActions.append(choice);
    }
    QAction *typed = m_intervalMenu->addAction(QStringLiteral("seconds…"));
    connect(typed, &QAction::triggered, this, &RecordingCommands::typeInterval);
    m_intervalActions.append(typed);
    for (QAction *choice : std::as_const(m_intervalActions)) {
        choice->setCheckable(true);
        group->addAction(choice);
    }
    m_export = menu.add(QStringLiteral("Export for spreadsheets…"),
                        QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    connect(m_record, &QAction::triggered, this, &RecordingCommands::recordToFile);
    connect(m_stop, &QAction::triggered, this, &RecordingCommands::stopRecording);
    connect(m_export, &QAction::triggered, this, &RecordingCommands::exportSpreadsheet);
    connect(&run.recording(), &Recording::failed, this, &RecordingCommands::recordingFailed);
    connect(&run.recording(), &Recording::recordingChanged, this,
            &RecordingCommands::showRecording);

    // A text field, not a number box: a number box rounds and clamps what is typed unseen.
    askSecondsText = [](const QString &shown) -> std::optional<QString> {
        bool accepted = false;
        const QString text = QInputDialog::getText(
            QApplication::activeWindow(), QStringLiteral("Recording interval"),
            QStringLiteral("Keep one reading every (seconds; 0 keeps every reading):"),
            QLineEdit::Normal, shown, &accepted);
        // A cancelled dialog gives no value, which ends the loop in typeInterval.
        if (!accepted) return std::nullopt;
        return text;
    };
    // The menu shows the starting interval, and Stop stays disabled until the recording signals
    // that it runs.
    markInterval();
    showRecording(false);
}

void RecordingCommands::recordToFile()
{
    // The dialog asks before an existing file is overwritten. Both styles are offered, the one
    // the locale's spreadsheets read first.
    const CsvStyle first = CsvStyle::forLocale();
    const Prompts::SaveChoice choice = m_prompts.saveFileAndType(
        QStringLiteral("Record to file"), UserText::SpreadsheetFilter(first));
    const QString &path = choice.fileName;
    if (path.isEmpty()) return;
    Recording &recording = m_run.recording();
    // The chosen type, read back through the same filter it was offered with, picks the CSV style
    // of the recorded file.
    if (!recording.start(path, m_interval, Recording::Existing::Replace,
                         UserText::SpreadsheetFilterStyle(first, choice.type))) {
        // The recording's own error text is shown, with the path in the platform's separators.
        m_prompts.message(UserText::CannotRecord(QDir::toNativeSeparators(path), recording.error()),
                          kAppTitle, Prompts::Severity::Critical);
        return;
    }
    m_prompts.succeeded(path);
}

void RecordingCommands::stopRecording()
{
    m_run.recording().stop();
}

void RecordingCommands::exportSpreadsheet()
{
    const SharedState &state = m_run.state();
    // An empty log is refused before any dialog opens.
    if (state.DataCount < 1) {
        m_prompts.message(UserText::kNothingToExport);
        return;
    }
    // Both styles offered, the one the locale's spreadsheets read first.
    const CsvStyle first = CsvStyle::forLocale();
    std::int32_t count = 0;
    std::int32_t untimed = 0; // of the readings written
    const SaveResult saved =
        SaveWithPrompt(m_prompts, UserText::SpreadsheetFilter(first), [&](int type) {
            // The counts are taken inside the maker, so they describe the bytes actually written.
            // They stay 0 when the dialog was cancelled, and then no message follows.
            count = state.DataCount;
            untimed = SpreadsheetCsv::readingsWithoutTime(state);
            return SpreadsheetCsv::exportBytes(state, UserText::SpreadsheetFilterStyle(first, type),
                                               m_run.events());
        });
    // Written all the same: the readings are there, only their times are not.
    if (saved == SaveResult::Written && untimed > 0)
        m_prompts.message(UserText::ExportedWithoutTimes(untimed, count));
}

void RecordingCommands::typeInterval()
{
    // The field offers the current interval, or 5 when every reading is kept.
    QString shown = m_interval > 0 ? QLocale().toString(m_interval, 'g', 12) : QStringLiteral("5");
    // The loop ends on a cancel or on the first text that parses. A rejected text is offered again
    // after the error is shown, so the user can correct it.
    while (const std::optional<QString> text = askSecondsText(shown)) {
        QString error;
        if (const std::optional<double> seconds =
                ParseRecordingInterval(*text, QLocale(), &error)) {
            chooseInterval(*seconds);
            break;
        }
        m_prompts.message(error, kAppTitle, Prompts::Severity::Warning);
        shown = *text;
    }
    // This runs even after a cancel, because triggering the checkable typed entry checked it in
    // the group although the interval did not change.
    markInterval();
}

void RecordingCommands::chooseInterval(double seconds)
{
    // A value outside the range is ignored here; typeInterval has already shown the parse error
    // for typed text.
    if (!IsRecordingInterval(seconds)) return;
    m_interval = seconds;
    m_settings.setRecordingInterval(seconds);
    // A recording that runs keeps readings by it from the next one on.
    m_run.recording().setInterval(seconds);
    markInterval();
}

void RecordingCommands::markInterval()
{
    // A value that is not in kIntervals was typed. The last entry is then checked and labelled
    // with that value, so 5 shows as "5 s…". A named value puts the plain "seconds…" label back.
    const qsizetype named = kIntervals.indexOf(m_interval);
    QAction *typed = m_intervalActions.last();
    typed->setText(named < 0 ? QStringLiteral("%1…").arg(IntervalText(m_interval))
                             : QStringLiteral("seconds…"));
    m_intervalActions[named < 0 ? m_intervalActions.size() - 1 : named]->setChecked(true);
}

void RecordingCommands::recordingFailed(const QString &reason)
{
    // The file keeps what was written; a new file only when the user says so.
    const Prompts::Answer answer =
        m_prompts.askYesNo(UserText::RecordingStoppedRecordAgain(reason));
    // Yes goes through the whole save dialog again, so the user picks a new file or cancels.
    if (answer == Prompts::Answer::Yes) recordToFile();
}

void RecordingCommands::showRecording(bool recording)
{
    // Stop is enabled only while recording. The owner is given the file's path, or an empty string
    // once it stops.
    m_stop->setEnabled(recording);
    if (m_showRecording)
        m_showRecording(recording ? QDir::toNativeSeparators(m_run.recording().filePath())
                                  : QString());
}
