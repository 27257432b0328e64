/*
 * A top-level window around a RunPlotView. A button bar and a context menu drive the plot's range
 * through applyRange or zoomBy, and pass open, save and print clicks on to openRequested,
 * pngRequested, svgRequested and printRequested. The model is fed from the shared state:
 * readingsAppended gathers bursts of readings into one repaint through a single-shot timer, or
 * marks the view stale while it is hidden or minimized, so showEvent and changeEvent can catch up.
 * showFollowing keeps the Follow button and Show-log button in step with the model after every
 * range change.
 */
#include "runviewwindow.h"

#include "runplotview.h"

#include "core/runviewtexts.h"
#include "core/sharedstate.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Span
{
    const char *text;
    // The width is in milliseconds for a time axis and in a count of readings otherwise.
    double width; // ms, or readings
};
const Span kTimeSpans[] = {
    {"last 10 s", 10e3}, {"last 1 min", 60e3}, {"last 10 min", 600e3}, {"last 1 h", 3600e3}};
const Span kNumberSpans[] = {
    {"last 100 readings", 100}, {"last 1000 readings", 1000}, {"last 10000 readings", 10000}};

} // namespace

RunViewWindow::RunViewWindow(const SharedState &state, QWidget *parent)
    : QWidget(parent, Qt::Window), m_state(state)
{
    setObjectName(QStringLiteral("RunViewWindow"));
    setWindowTitle(QStringLiteral("Run view"));
    resize(kDefaultSize);
    // The plot is made first, because every button and menu handler below works through m_plot.
    m_plot = new RunPlotView(m_model, this);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    QToolButton *whole = button(QStringLiteral("wholeRunButton"), QStringLiteral("Whole run"),
                                QStringLiteral("The whole run, following it as it grows (Home)"));
    m_follow = button(QStringLiteral("followButton"), QStringLiteral("Follow newest"),
                      QStringLiteral("Keep the newest reading at the right edge (End)"));
    m_follow->setCheckable(true);
    QToolButton *last = button(QStringLiteral("lastButton"), QStringLiteral("Last\u2026"),
                               QStringLiteral("Follow the newest readings over a given span"));
    auto *spans = new QMenu(last);
    spans->setObjectName(QStringLiteral("spanMenu"));
    // The menu is rebuilt each time it opens, so its spans match the series' current axis; clear()
    // also removes the previous actions and their connections.
    connect(spans, &QMenu::aboutToShow, this, [this, spans] {
        spans->clear();
        const bool time = m_model.series().axis() == RunAxis::Time;
        const auto add = [&](const Span &span) {
            connect(spans->addAction(QString::fromLatin1(span.text)), &QAction::triggered, this,
                    [this, width = span.width] {
                        m_plot->applyRange(
                            FollowingNewest(m_model.range(), width, m_model.series()));
                    });
        };
        if (time)
            for (const Span &span : kTimeSpans)
                add(span);
        else
            for (const Span &span : kNumberSpans)
                add(span);
    });
    last->setMenu(spans);
    last->setPopupMode(QToolButton::InstantPopup);
    QToolButton *zoomIn = button(QStringLiteral("zoomInButton"), QStringLiteral("Zoom in"),
                                 QStringLiteral("Half the time (+; the wheel about the pointer)"));
    QToolButton *zoomOut = button(QStringLiteral("zoomOutButton"), QStringLiteral("Zoom out"),
                                  QStringLiteral("Twice the time (-)"));
    m_open = button(QStringLiteral("openButton"), QStringLiteral("Open a run\u2026"),
                    QStringLiteral("Show a saved run or a recording of any length here, beside "
                                   "the log"));
    m_showLog = button(QStringLiteral("logButton"), QStringLiteral("Show the log"),
                       QStringLiteral("Back to the readings of this run"));
    // This button stays hidden until an opened run is shown; showFollowing sets its visibility
    // from the model.
    m_showLog->hide();
    QToolButton *png = button(QStringLiteral("pngButton"), QStringLiteral("PNG\u2026"),
                              QStringLiteral("Save the view as a PNG picture"));
    QToolButton *svg = button(QStringLiteral("svgButton"), QStringLiteral("SVG\u2026"),
                              QStringLiteral("Save the view as an SVG drawing"));
    QToolButton *print = button(QStringLiteral("printButton"), QStringLiteral("Print"),
                                QStringLiteral("Print the view on the default printer"));
    for (QToolButton *b : {whole, m_follow, last, zoomIn, zoomOut})
        bar->addWidget(b);
    bar->addStretch(1);
    for (QToolButton *b : {m_open, m_showLog, png, svg, print})
        bar->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(bar);
    layout->addWidget(m_plot, 1);

    connect(whole, &QToolButton::clicked, this,
            [this] { m_plot->applyRange(WholeRun(m_model.range(), m_model.series())); });
    // Checking the button follows the newest reading. Unchecking keeps the current view and only
    // sets follow to None.
    connect(m_follow, &QToolButton::clicked, this, [this](bool on) {
        RunRange range = m_model.range();
        if (on) {
            range = FollowingNewest(range, m_model.series());
        } else {
            range.follow = RunRange::Follow::None;
        }
        m_plot->applyRange(range);
    });
    connect(zoomIn, &QToolButton::clicked, this, [this] { m_plot->zoomBy(0.5); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { m_plot->zoomBy(2); });
    connect(m_open, &QToolButton::clicked, this, &RunViewWindow::openRequested);
    connect(m_showLog, &QToolButton::clicked, this, &RunViewWindow::showLog);
    connect(png, &QToolButton::clicked, this, &RunViewWindow::pngRequested);
    connect(svg, &QToolButton::clicked, this, &RunViewWindow::svgRequested);
    connect(print, &QToolButton::clicked, this, &RunViewWindow::printRequested);
    // Because of this connection, range changes made with the mouse or keys also update the Follow
    // button.
    connect(m_plot, &RunPlotView::rangeChanged, this, &RunViewWindow::showFollowing);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("runViewMenu"));
    // The menu's Whole run clicks the button, so both go through one handler.
    connect(m_menu->addAction(QStringLiteral("Whole run")), &QAction::triggered, whole,
            &QToolButton::click);
    connect(m_menu->addAction(QStringLiteral("Follow newest")), &QAction::triggered, this,
            [this] { m_plot->applyRange(FollowingNewest(m_model.range(), m_model.series())); });
    connect(m_menu->addAction(QStringLiteral("Clear the selection")), &QAction::triggered, this,
            [this] {
                m_model.clearSelection();
                m_plot->update();
            });
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("Open a run\u2026")), &QAction::triggered, this,
            &RunViewWindow::openRequested);
    connect(m_menu->addAction(QStringLiteral("Save as PNG\u2026")), &QAction::triggered, this,
            &RunViewWindow::pngRequested);
    connect(m_menu->addAction(QStringLiteral("Save as SVG\u2026")), &QAction::triggered, this,
            &RunViewWindow::svgRequested);
    connect(m_menu->addAction(QStringLiteral("Print")), &QAction::triggered, this,
            &RunViewWindow::printRequested);

    // The first new reading starts the timer, and readings that arrive within kRefreshMs are drawn
    // together in one repaint.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &RunViewWindow::refresh);
    // The model is loaded from the shared state before showFollowing reads its range.
    m_model.logReset(m_state);
    showFollowing();
    m_plot->setFocus();
}

QToolButton *RunViewWindow::button(const QString &objectName, const QString &text,
                                   const QString &tip)
{
    auto *b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus); // the keys belong to the plot
    return b;
}

void RunViewWindow::readingsAppended()
{
    // When the model reports nothing new to show, there is no refresh and nothing is marked stale.
    if (!m_model.logAppended(m_state)) return;
    if (!isVisible() || isMinimized()) {
        m_stale = true;
        return;
    }
    // A running timer is not restarted, so the refresh comes kRefreshMs after the first reading of
    // a burst rather than after the last.
    if (!m_refresh.isActive()) m_refresh.start();
}

void RunViewWindow::refresh()
{
    m_stale = false;
    // The model settles its range before the immediate repaint.
    m_model.settle();
    // Painted and sent to the screen now: the timer already gathered the readings.
    m_plot->repaint();
}

void RunViewWindow::logReset()
{
    m_model.logReset(m_state);
    m_plot->update();
    showFollowing();
}

void RunViewWindow::showOpened(RunSeries series, const QString &name)
{
    m_model.showOpened(std::move(series), name);
    // This clears any "Reading …" status, and the title takes the opened run's name.
    m_plot->setStatus(QString());
    setWindowTitle(QStringLiteral("Run view \u2013 %1").arg(name));
    showFollowing();
}

void RunViewWindow::showReading(const QString &name)
{
    // Open is disabled while a file is being read; an empty name ends the reading and clears the
    // status.
    m_open->setEnabled(name.isEmpty());
    m_plot->setStatus(name.isEmpty() ? QString() : QStringLiteral("Reading %1\u2026").arg(name));
}

void RunViewWindow::showLog()
{
    m_model.showLog();
    setWindowTitle(QStringLiteral("Run view"));
    m_plot->update();
    showFollowing();
}

void RunViewWindow::showFollowing()
{
    m_follow->setChecked(m_model.range().follow != RunRange::Follow::None);
    m_showLog->setVisible(m_model.showsOpened());
}

void RunViewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Readings that arrived while the window was hidden are drawn once it is shown.
    if (m_stale) refresh();
}

void RunViewWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The view catches up only on a state change that leaves the window not minimized.
    if (event->type() == QEvent::WindowStateChange && !isMinimized() && m_stale) refresh();
}

void RunViewWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu opens at the pointer's position on the screen.
    m_menu->popup(event->globalPos());
}
