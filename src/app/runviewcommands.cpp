/*
 * Keeps the run view window behind a guarded pointer. The window is made on first open, and log
 * changes are passed on only once it exists. A saved run is read on a QThread, with a cancel flag
 * and a result that are both shared with the thread. The thread's finished signal brings the
 * result back to this object's thread, where a reader that was replaced is recognised and its
 * result dropped. stopReading runs before a new read, on closing and in the destructor, so that no
 * reader outlives this object. Pictures and print take the window's model and plot as they are
 * shown at the time.
 */
#include "runviewcommands.h"

#include "commandmenu.h"
#include "core/runfile.h"
#include "core/settings.h"
#include "core/textreport.h"
#include "core/usertexts.h"
#include "print/qprintercanvas.h"
#include "print/runviewreport.h"
#include "promptedsave.h"
#include "ui/main/mainform.h"
#include "ui/main/prompts.h"
#include "ui/runview/runpicture.h"
#include "ui/runview/runplotview.h"
#include "ui/runview/runviewwindow.h"
#include "windowplace.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

RunViewCommands::RunViewCommands(const SharedState &state, Prompts &prompts, Settings &settings,
                                 CommandMenu &menu, MainForm *mainWindow, QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts), m_settings(settings), m_menu(menu),
      m_mainWindow(mainWindow), m_canvasFactory([]() -> std::unique_ptr<PrintCanvas> {
          // By default each print gets a new canvas for the system's default printer;
          // setCanvasFactory replaces this.
          return QPrinterCanvas::forDefaultPrinter(kRunViewReportTitle);
      })
{
    menu.addSeparator();
    connect(menu.add(QStringLiteral("Run view"), QKeySequence(QStringLiteral("Ctrl+Shift+V"))),
            &QAction::triggered, this, &RunViewCommands::openWindow);
    // The run view goes with the main window, as the graph window does.
    if (mainWindow) connect(mainWindow, &MainForm::closing, this, &RunViewCommands::closeWindow);
}

RunViewCommands::~RunViewCommands()
{
    stopReading();
    // openWindow makes the window without a parent, so it is deleted here. The QPointer is null if
    // the window is already gone.
    delete m_window.data();
}

RunViewWindow *RunViewCommands::window() const
{
    return m_window;
}

void RunViewCommands::readingsAppended()
{
    if (m_window) m_window->readingsAppended();
}

void RunViewCommands::logReset()
{
    if (m_window) m_window->logReset();
}

void RunViewCommands::openWindow()
{
    if (!m_window) {
        m_window = new RunViewWindow(m_state);
        m_menu.attachTo(m_window);
        connect(m_window, &RunViewWindow::openRequested, this, &RunViewCommands::openRun);
        connect(m_window, &RunViewWindow::pngRequested, this,
                [this] { savePicture(Picture::Png); });
        connect(m_window, &RunViewWindow::svgRequested, this,
                [this] { savePicture(Picture::Svg); });
        connect(m_window, &RunViewWindow::printRequested, this, &RunViewCommands::print);
        // The place keeps the window's geometry in the settings under "runview". When nothing is
        // restored, the size and position below apply.
        auto *place = new WindowPlace(m_settings, QStringLiteral("runview"), m_window,
                                      WindowPlace::Sizing::Resizable);
        if (!place->restore()) {
            // Centred on the main window's screen, as large as fits there.
            const QScreen *screen =
                m_mainWindow ? m_mainWindow->screen() : QGuiApplication::primaryScreen();
            // If no screen can be had, a 1280 by 1024 area is assumed.
            const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
            // For example, a 1920 by 1080 area caps the window at 1728 by 972, and it is then
            // centred on the area.
            m_window->resize(m_window->size().boundedTo(area.size() * 9 / 10));
            m_window->move(area.center() - m_window->rect().center());
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void RunViewCommands::closeWindow()
{
    stopReading();
    if (m_window) m_window->close(); // its place and size are remembered as it closes
    m_settings.sync();
}

void RunViewCommands::openRun()
{
    const QString fileName = m_prompts.openFileName(UserText::kOpenTitle, UserText::kOpenFilter);
    if (!fileName.isEmpty()) showFile(fileName);
}

void RunViewCommands::showFile(const QString &fileName)
{
    openWindow();
    // A read still under way is cancelled and waited for first, so only one reader exists at a
    // time.
    stopReading();
    auto result = std::make_shared<RunFileResult>();
    // The flag and the result are shared with the thread, so they stay alive for it even after a
    // later read replaces m_cancel.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    m_window->showReading(QFileInfo(fileName).fileName());
    m_reader = QThread::create(
        [fileName, result, cancel] { *result = ReadRunForViewing(fileName, cancel.get()); });
    QThread *reader = m_reader;
    // This runs on this object's thread once the reader ends. The captured reader tells which read
    // it was.
    connect(reader, &QThread::finished, this, [this, reader, fileName, result] {
        reader->deleteLater();
        // A reader that stopReading gave up no longer matches m_reader, so its result is dropped.
        if (reader != m_reader) return; // given up for another
        m_reader = nullptr;
        fileRead(fileName, result);
    });
    reader->start(QThread::LowPriority);
}

void RunViewCommands::stopReading()
{
    if (!m_reader) return;
    // The flag is set before the wait so the read can see it; the wait then blocks until the
    // thread has ended.
    m_cancel->store(true);
    m_reader->wait();
    m_reader->deleteLater();
    m_reader = nullptr;
    // This clears the window's note that a file is being read.
    if (m_window) m_window->showReading(QString());
}

void RunViewCommands::fileRead(const QString &fileName,
                               const std::shared_ptr<RunFileResult> &result)
{
    // The window may have been closed and deleted during the read; the result is then dropped.
    if (!m_window) return;
    m_window->showReading(QString());
    const QString shownName = QDir::toNativeSeparators(fileName);
    if (result->cancelled) return;
    if (!result->refusal.isEmpty()) {
        m_prompts.message(UserText::RunViewRefused(shownName, result->refusal));
        return;
    }
    // The count is taken before the series is moved into the window.
    const qint64 shown = result->series.size();
    m_window->showOpened(std::move(result->series), QFileInfo(fileName).fileName());
    m_prompts.succeeded(fileName);
    // When found is above shown, only part of the file is shown, and the user is told both counts.
    if (result->found > shown)
        m_prompts.message(UserText::RunViewShowsPart(shownName, result->found, shown));
}

void RunViewCommands::savePicture(Picture picture)
{
    if (!m_window) return;
    SaveWithPrompt(
        m_prompts, picture == Picture::Png ? UserText::kPngFilter : UserText::kSvgFilter,
        [&](QString &why) {
            // Pictures are made at the plot's current size and font. The PNG also uses its device
            // pixel ratio, so it is as sharp as the screen shows it.
            const RunPlotView &plot = *m_window->plot();
            const QByteArray bytes = picture == Picture::Png
                                         ? RunViewPng(m_window->model(), plot.size(), plot.font(),
                                                      plot.devicePixelRatioF())
                                         : RunViewSvg(m_window->model(), plot.size(), plot.font());
            if (bytes.isEmpty()) why = UserText::kPictureNotMade;
            return bytes;
        },
        UserText::RunViewPictureFailed);
}

void RunViewCommands::print()
{
    if (!m_window) return;
    // A fresh canvas comes from the factory for each print.
    const std::unique_ptr<PrintCanvas> canvas = m_canvasFactory();
    if (PrintRunView(*canvas, m_window->model()) != ReportOutcome::Printed) {
        // The reason, with the canvas's error text, goes to the warning log, while the user sees
        // the general printer message.
        qWarning("%s", qPrintable(UserText::ReportNotPrinted(QStringLiteral("run view"),
                                                             canvas->errorText())));
        m_prompts.message(UserText::kPrinterError);
    }
}
