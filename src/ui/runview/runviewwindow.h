// The run view: a resizable window beside the chart windows that plots the whole log (or a
// run opened for viewing) against time, both readings as traces, with zoom, pan, a selection
// and the statistics of what is shown or selected. Live readings are taken in cheaply and
// drawn at most every kRefreshMs, and only while the window can be seen.
#pragma once

#include "core/runviewmodel.h"

#include <QTimer>
#include <QWidget>

class QMenu;
class QToolButton;
class RunPlotView;
struct SharedState;

class RunViewWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 250;
    static constexpr QSize kDefaultSize{960, 640};

    explicit RunViewWindow(const SharedState &state, QWidget *parent = nullptr);

    // The log grew: taken in at once, drawn with the next refresh.
    void readingsAppended();
    // The log was cleared or replaced.
    void logReset();
    // A run read from a file, shown until "Show the log".
    void showOpened(RunSeries series, const QString &name);
    // A file is being read: said in the plot; an empty name ends it.
    void showReading(const QString &name);
    void showLog();

    RunViewModel &model() { return m_model; }
    // Readings wait for the refresh timer (only while the window can be seen).
    bool refreshPending() const { return m_refresh.isActive(); }
    RunPlotView *plot() const { return m_plot; }
    // The run view's own commands, shown on a right-click of the plot.
    QMenu *menu() const { return m_menu; }

Q_SIGNALS:
    void openRequested();
    void pngRequested();
    void svgRequested();
    void printRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void refresh();
    void showFollowing();
    QToolButton *button(const QString &objectName, const QString &text, const QString &tip);

    const SharedState &m_state;
    RunViewModel m_model;
    RunPlotView *m_plot = nullptr;
    QTimer m_refresh;
    bool m_stale = false; // readings came while the window could not be seen
    QToolButton *m_follow = nullptr;
    QToolButton *m_showLog = nullptr;
    QToolButton *m_open = nullptr;
    QMenu *m_menu = nullptr;
};
