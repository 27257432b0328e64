#include "runfilecommands.h"

#include "application.h"
#include "commandmenu.h"
#include "core/savedrun.h"
#include "core/textreport.h"
#include "core/usertexts.h"
#include "print/graphreport.h"
#include "print/qprintercanvas.h"
#include "runviewcommands.h"
#include "ui/graph/graphform.h"
#include "ui/graph/graphpicture.h"
#include "ui/main/prompts.h"
#include "ui/table/dataform.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

RunFileCommands::RunFileCommands(Application &app) : QObject(&app), m_app(app)
{
    CommandMenu &menu = *app.commandMenu();
    menu.addSeparator();
    connect(menu.add(QStringLiteral("Open\u2026"), QKeySequence::Open), &QAction::triggered, this,
            &RunFileCommands::openRun);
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
    Prompts &prompts = m_app.prompts();
    const QString fileName = prompts.openFileName(UserText::kOpenTitle, UserText::kOpenFilter);
    if (fileName.isEmpty()) return;
    // Read whole before anything is asked or changed: a file that is no saved run disturbs
    // nothing.
    const SavedRun run = ReadSavedRun(fileName);
    const QString shownName = QDir::toNativeSeparators(fileName);
    if (!run.refusal.isEmpty()) {
        prompts.message(UserText::OpenRefused(shownName, run.refusal));
        return;
    }
    if (!mayReplaceLog()) return;
    showRun(run);
    if (run.found > run.records.size())
        prompts.message(UserText::OpenedLastReadings(shownName, run.found, run.records.size()));
}

bool RunFileCommands::mayReplaceLog()
{
    Prompts &prompts = m_app.prompts();
    if (m_app.link().isOpen() || m_app.link().reattachWatcher().isWaiting()) {
        if (prompts.askYesNo(UserText::kDisconnectToOpen) != Prompts::Answer::Yes) return false;
        m_app.disconnectPort();
        // Frames read before the close are still on their way to the log: they arrive now,
        // so the question below covers them and none lands in the opened run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    // As at the end of the run: No gives the readings up, Escape or a cancelled dialog keep
    // them and open nothing, a failed save asks again.
    while (m_app.state().DataCount > 0) {
        const Prompts::Answer answer =
            prompts.askYesNoOrLater(UserText::kWantToSave, UserText::kMainCaption);
        if (answer == Prompts::Answer::Later) return false;
        if (answer == Prompts::Answer::No) break;
        const SaveResult saved = m_app.WriteTextReport(kReportTitle);
        if (saved == SaveResult::Cancelled) return false;
        if (saved == SaveResult::Written) break;
    }
    return true;
}

void RunFileCommands::showRun(const SavedRun &run)
{
    SharedState &state = m_app.state();
    TakeIntoLog(state, run.records);
    std::vector<TableRow> rows;
    rows.reserve(std::size_t(state.DataCount));
    for (std::int32_t n = 1; n <= state.DataCount; ++n)
        rows.push_back(TableRowFor(state.record(n)));
    m_app.dataForm()->showReadings(std::move(rows));
    // The journal mirrors the log: readings that arrive later follow these in it.
    m_app.startJournalAfresh();
    if (Journal *journal = m_app.journal())
        journal->append(
            std::span<const DataRecord>(state.DataRecords.data(), std::size_t(state.DataCount)));
    m_app.refreshPageLabelsAndCharts(true);
    if (RunViewCommands *view = m_app.runView()) view->logReset();
}

namespace {

// The printed graph sheet as PDF bytes; empty with the reason when it could not be made.
QByteArray GraphSheetPdf(SharedState &state, const GraphCaptions &captions, QString &why)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        why = dir.errorString();
        return {};
    }
    const QString path = dir.filePath(QStringLiteral("graph.pdf"));
    const std::unique_ptr<QPrinterCanvas> canvas = QPrinterCanvas::forPdfFile(path);
    if (PrintGraphReport(*canvas, state, captions) != ReportOutcome::Printed) {
        why = canvas->errorText().isEmpty() ? QStringLiteral("The PDF could not be made.")
                                            : canvas->errorText();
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
    if (!m_app.graphShown()) {
        m_app.openGraphWindow();
        // A window opened anew keeps its first page numbers until the page next moves; the
        // picture must name the page it shows.
        m_app.refreshPageLabelsAndCharts(true);
    }
    GraphForm *graph = m_app.graphForm();
    const std::optional<GraphCaptions> captions = m_app.graphCaptions();
    if (!graph || !captions) return;
    static const char *const kFilters[] = {"PNG images (*.png)|*.png", "SVG drawings (*.svg)|*.svg",
                                           "PDF documents (*.pdf)|*.pdf"};
    Prompts &prompts = m_app.prompts();
    const QString fileName = prompts.saveFileName(
        QStringLiteral("Save"), QString::fromLatin1(kFilters[static_cast<int>(picture)]));
    if (fileName.isEmpty()) return;
    QByteArray bytes;
    QString why;
    switch (picture) {
    case Picture::Png:
        bytes = GraphPicturePng(*graph);
        break;
    case Picture::Svg:
        bytes = GraphPictureSvg(*graph);
        break;
    case Picture::Pdf:
        bytes = GraphSheetPdf(m_app.state(), *captions, why);
        break;
    }
    const QString shownName = QDir::toNativeSeparators(fileName);
    if (bytes.isEmpty()) {
        prompts.message(UserText::PictureFailed(
            shownName, why.isEmpty() ? QStringLiteral("The picture could not be made.") : why));
        return;
    }
    const SaveOutcome saved = SaveBytes(fileName, bytes);
    if (!saved.ok) prompts.message(UserText::PictureFailed(shownName, saved.error));
}
