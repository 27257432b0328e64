/*
 * Keeps the run view's state in step. Each call that changes the run shown, the stretch or the
 * selection ends in update(), which works out the statistics and marks from series(), so painting
 * only reads them. The log is followed from the shared state even while an opened run is shown,
 * but only a shown log resets the range or asks for a redraw.
 */
#include "runviewmodel.h"

#include "sharedstate.h"

bool RunViewModel::logAppended(const SharedState &state)
{
    // Size and axis before following tell whether readings came and whether the picture as a whole
    // changed.
    const qint64 before = m_log.size();
    const RunAxis axisBefore = m_log.axis();
    FollowLog(m_log, state);
    // While an opened run is shown, the log still grows here but the view stays as it is.
    if (m_opened || m_log.size() == before) return false;
    // A log cleared behind our back, or a reading without a time, changes the whole picture.
    if (m_log.size() < before || m_log.axis() != axisBefore) {
        m_selection.reset();
        m_range = WholeRun(m_range, m_log);
        return true;
    }
    // No update() here: the statistics wait for settle(). With x1 at 5000 and the first new
    // reading at 4990, that reading falls in the stretch and the view is redrawn.
    return m_range.follow != RunRange::Follow::None || double(m_log.x(before)) <= m_range.x1;
}

void RunViewModel::logReset(const SharedState &state)
{
    m_log.clear();
    FollowLog(m_log, state);
    // An opened run keeps its range and selection when the log behind it is reset.
    if (m_opened) return;
    m_selection.reset();
    m_range = WholeRun(m_range, m_log);
    update();
}

void RunViewModel::showOpened(RunSeries series, const QString &name)
{
    m_opened = std::move(series);
    m_openedName = name;
    m_selection.reset();
    m_range = WholeRun(m_range, *m_opened);
    update();
}

void RunViewModel::showLog()
{
    m_opened.reset();
    m_openedName.clear();
    m_selection.reset();
    m_range = WholeRun(m_range, m_log);
    update();
}

void RunViewModel::setRange(const RunRange &range)
{
    m_range = range;
    update();
}

void RunViewModel::settle()
{
    m_range = Settled(m_range, series());
    update();
}

void RunViewModel::select(double from, double to)
{
    m_selection = std::pair{std::min(from, to), std::max(from, to)};
    update();
}

void RunViewModel::clearSelection()
{
    m_selection.reset();
    update();
}

void RunViewModel::update()
{
    const RunSeries &s = series();
    m_statistics.selected = m_selection.has_value();
    m_statistics.from = m_selection ? m_selection->first : m_range.x0;
    m_statistics.to = m_selection ? m_selection->second : m_range.x1;
    const qint64 from = s.lowerBound(m_statistics.from);
    // The bounds give a half-open index range [from, to) of the readings inside the stretch.
    const qint64 to = s.upperBound(m_statistics.to);
    for (int t = 0; t < kRunTraces; ++t)
        m_statistics.traces[t] = s.summary(RunTrace(t), from, to);
    // Marks follow the stretch shown, even while the statistics follow a selection.
    m_shownMarks = s.marks(s.lowerBound(m_range.x0), s.upperBound(m_range.x1));
}
