#include "recordingcommands.h"

#include "commandmenu.h"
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
#include <QMenu>

const QList<double> RecordingCommands::kIntervals{0, 1, 10, 60};

namespace {

QString IntervalText(double seconds)
{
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
    const double stored = settings.recordingInterval().value_or(0);
    m_interval = stored > 0 && stored <= kMaxIntervalSeconds ? stored : 0;

    menu.addSeparator();
    m_record = menu.add(QStringLiteral("Record to file…"), QKeySequence(QStringLiteral("Ctrl+R")));
    m_stop =
        menu.add(QStringLiteral("Stop recording"), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    m_intervalMenu = menu.menu()->addMenu(QStringLiteral("Recording interval"));
    m_intervalMenu->setObjectName(QStringLiteral("recordingIntervalMenu"));
    auto *group = new QActionGroup(this);
    for (const double seconds : kIntervals) {
        QAction *choice = m_intervalMenu->addAction(IntervalText(seconds));
        connect(choice, &QAction::triggered, this, [this, seconds] { chooseInterval(seconds); });
        m_intervalActions.append(choice);
    }
    QAction *typed = m_intervalMenu->addAction(QStringLiteral("seconds…"));
    connect(typed, &QAction::triggered, this, [this] {
        if (const std::optional<double> seconds = askSeconds()) chooseInterval(*seconds);
        markInterval();
    });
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

    askSeconds = [this]() -> std::optional<double> {
        bool accepted = false;
        const double seconds = QInputDialog::getDouble(
            QApplication::activeWindow(), QStringLiteral("Recording interval"),
            QStringLiteral("Keep one reading every (seconds):"), m_interval > 0 ? m_interval : 5,
            0.1, kMaxIntervalSeconds, 1, &accepted);
        if (!accepted) return std::nullopt;
        return seconds;
    };
    markInterval();
    showRecording(false);
}

void RecordingCommands::recordToFile()
{
    // The dialog asks before an existing file is overwritten.
    const QString path = m_prompts.saveFileName(QStringLiteral("Record to file"), kCsvFilter);
    if (path.isEmpty()) return;
    Recording &recording = m_run.recording();
    if (!recording.start(path, m_interval, Recording::Existing::Replace))
        m_prompts.message(
            UserText::CannotRecord(QDir::toNativeSeparators(path), recording.error()));
}

void RecordingCommands::stopRecording()
{
    m_run.recording().stop();
}

void RecordingCommands::exportSpreadsheet()
{
    const SharedState &state = m_run.state();
    if (state.DataCount < 1) return;
    SaveWithPrompt(m_prompts, kCsvFilter, [&state] { return SpreadsheetCsv::exportBytes(state); });
}

void RecordingCommands::chooseInterval(double seconds)
{
    if (!(seconds >= 0) || seconds > kMaxIntervalSeconds) return;
    m_interval = seconds;
    m_settings.setRecordingInterval(seconds);
    // A recording that runs keeps readings by it from the next one on.
    m_run.recording().setInterval(seconds);
    markInterval();
}

void RecordingCommands::markInterval()
{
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
    if (answer == Prompts::Answer::Yes) recordToFile();
}

void RecordingCommands::showRecording(bool recording)
{
    m_stop->setEnabled(recording);
    if (m_showRecording)
        m_showRecording(recording ? QDir::toNativeSeparators(m_run.recording().filePath())
                                  : QString());
}
