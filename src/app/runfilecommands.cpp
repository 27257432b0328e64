/*
 * Turns the Open entry and the graph picture entries into calls on the run log, the prompts and
 * the owner's hooks. Opening reads the whole file first, then asks leave to replace the log, which
 * may disconnect the meter and offer a save. It then replaces the log and hands the result to
 * showRun. Saving a graph first has the owner show the graph window. The PNG or SVG bytes are made
 * from that window, or the sheet is printed to a temporary PDF and read back, all inside
 * SaveWithPrompt so that nothing is made before a name is chosen.
 */
#include "runfilecommands.h"

#include "commandmenu.h"
#include "core/pagecaption.h"
#include "core/savedrun.h"
#include "core/textreport.h"
#include "core/usertexts.h"
#include "openprogress.h"
#include "print/graphreport.h"
#include "print/qprintercanvas.h"
#include "runviewcommands.h"
#include "ui/graph/graphform.h"
#include "ui/graph/graphpicture.h"
#include "ui/main/prompts.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

RunFileCommands::RunFileCommands(RunLog &run, Prompts &prompts, CommandMenu &menu, Hooks hooks,
                                 QObject *parent)
    : QObject(parent), m_run(run), m_prompts(prompts), m_hooks(std::move(hooks))
{
    menu.addSeparator();
    connect(menu.add(QStringLiteral("Open\u2026"), QKeySequence::Open), &QAction::triggered, this,
            &RunFileCommands::openRun);
    // Each entry's Picture is captured by value, so each menu action calls saveGraph with its own
    // kind.
    const struct
    {
        const char *text;
        QKeySequence shortcut;
        Picture picture;
    } pictures[] = {
        {"Save graph as PNG\u2026", QKeySequence(QStringLiteral("Ctrl+Shift+G")), Picture::Png},
        {"Save graph as SVG\u2026", QKeySequence(), Picture::Svg},
        {"Save graph sheet as PDF\u2026", QKeySequence(), Picture::Pdf},
    };
    for (const auto &entry : pictures)
        connect(menu.add(QString::fromUtf8(entry.text), entry.shortcut), &QAction::triggered, this,
                [this, picture = entry.picture] { saveGraph(picture); });
}

void RunFileCommands::openRun()
{
    Prompts &prompts = m_prompts;
    const QString fileName = prompts.openFileName(UserText::kOpenTitle, UserText::kOpenFilter);
    if (fileName.isEmpty()) return;
    // Read whole before anything is asked or changed: a file that is no saved run, or whose
    // reading is cancelled, disturbs nothing.
    const SavedRun run = ReadSavedRunShowingProgress(fileName, QApplication::activeWindow());
    // A cancelled read ends quietly; a refusal is shown as a warning with its reason.
    if (run.cancelled) return;
    const QString shownName = QDir::toNativeSeparators(fileName);
    if (!run.refusal.isEmpty()) {
        prompts.message(UserText::OpenRefused(shownName, run.refusal), UserText::kAppTitle,
                        Prompts::Severity::Warning);
        return;
    }
    if (!mayReplaceLog()) return;
    // The log is replaced only after leave was given, and the owner gets the result to refresh
    // every view.
    const RunLog::Replaced replaced = m_run.replace(run.records, run.events);
    m_hooks.showRun(shownName, replaced);
    prompts.succeeded(fileName);
    // The file held more readings than were taken in, so the user is told both counts.
    if (run.found > run.records.size())
        prompts.message(UserText::OpenedLastReadings(shownName, run.found, run.records.size()));
}

bool RunFileCommands::mayReplaceLog()
{
    if (m_hooks.linkBusy()) {
        // Any answer but Yes leaves the link and the log untouched.
        if (m_prompts.askYesNo(UserText::kDisconnectToOpen) != Prompts::Answer::Yes) return false;
        // Frames read before the close come in now, so the question below covers them and none
        // lands in the opened run.
        m_hooks.disconnect();
    }
    // As at the end of the run: No gives the readings up, Escape or a cancelled dialog keep
    // them and open nothing, a failed save asks again.
    return m_run.state().DataCount == 0 ||
           AskToSave(m_prompts, UserText::kWantToSave, UserText::kMainCaption, m_hooks.saveLog,
                     AfterCancel::Keep) != Settled::Kept;
}

namespace {

// The printed graph sheet as PDF bytes; empty with the reason when it could not be made.
QByteArray GraphSheetPdf(SharedState &state, const GraphCaptions &captions, QString &why)
{
    // The PDF goes to a file in a temporary directory. That directory is removed together with
    // `dir` on return, after the bytes were read.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        why = dir.errorString();
        return {};
    }
    const QString path = dir.filePath(QStringLiteral("graph.pdf"));
    const std::unique_ptr<QPrinterCanvas> canvas = QPrinterCanvas::forPdfFile(path);
    if (PrintGraphReport(*canvas, state, captions) != ReportOutcome::Printed) {
        // The canvas's own error is preferred; kPdfNotMade covers a print that failed without
        // giving one.
        why = canvas->errorText().isEmpty() ? UserText::kPdfNotMade : canvas->errorText();
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return {};
    }
    return file.readAll();
}

} // namespace

void RunFileCommands::saveGraph(Picture picture)
{
    GraphForm *graph = m_hooks.showGraph();
    const std::optional<GraphCaptions> captions = m_hooks.graphCaptions();
    // With no graph window or no captions, nothing is asked and nothing is saved.
    if (!graph || !captions) return;
    // Indexed by Picture, so this order must follow the enum: Png, Svg, Pdf.
    const QString filters[] = {UserText::kPngFilter, UserText::kSvgFilter, UserText::kPdfFilter};
    SaveWithPrompt(
        m_prompts, filters[static_cast<int>(picture)],
        [&](QString &why) {
            QByteArray bytes;
            switch (picture) {
            case Picture::Png:
                bytes = GraphPicturePng(*graph, PageCaption(m_run.state()));
                break;
            case Picture::Svg:
                bytes = GraphPictureSvg(*graph, PageCaption(m_run.state()));
                break;
            case Picture::Pdf:
                bytes = GraphSheetPdf(m_run.state(), *captions, why);
                break;
            }
            // An empty result with no reason still counts as failed, so SaveNamed never writes an
            // empty picture.
            if (bytes.isEmpty() && why.isEmpty()) why = UserText::kPictureNotMade;
            return bytes;
        },
        UserText::PictureFailed);
}
