// What the run view shows: the log as it grows, or a run opened for viewing; the stretch shown
// and the user's selection; and the statistics and marks of both, worked out when they change
// so that painting only reads them.
#pragma once

#include "runrange.h"
#include "runseries.h"

#include <array>
#include <optional>
#include <QString>

struct SharedState;

class RunViewModel
{
public:
    struct Statistics
    {
        bool selected = false; // of the selection, else of the stretch shown
        double from = 0;
        double to = 0;
        std::array<RunSummary, 2> traces;
    };

    // The readings logged since the last call are taken in; true when the view must be drawn
    // anew for them (the log is shown and they fall in, or move, the stretch shown).
    bool logAppended(const SharedState &state);
    // The log was cleared or replaced: taken afresh.
    void logReset(const SharedState &state);

    // A run opened from a file, shown instead of the log until showLog().
    void showOpened(RunSeries series, const QString &name);
    void showLog();
    bool showsOpened() const { return m_opened.has_value(); }
    // The file's name while an opened run is shown; empty for the log.
    QString openedName() const { return m_openedName; }

    const RunSeries &series() const { return m_opened ? *m_opened : m_log; }
    const RunSeries &log() const { return m_log; }
    const RunRange &range() const { return m_range; }
    // A range from the Zoomed.../Panned... functions; the statistics follow.
    void setRange(const RunRange &range);
    // After readings arrived: the followed stretch moves to them, the statistics follow.
    void settle();

    // A stretch [from, to] in either order whose statistics are shown instead of the
    // stretch shown's; cleared by clearSelection() and whenever the run shown changes.
    void select(double from, double to);
    void clearSelection();
    const std::optional<std::pair<double, double>> &selection() const { return m_selection; }

    const Statistics &statistics() const { return m_statistics; }
    // The functions, types and units of the stretch shown.
    const RunMarks &shownMarks() const { return m_shownMarks; }

private:
    void update();

    RunSeries m_log;
    std::optional<RunSeries> m_opened;
    QString m_openedName;
    RunRange m_range;
    std::optional<std::pair<double, double>> m_selection;
    Statistics m_statistics;
    RunMarks m_shownMarks;
};
