/*
 * Grows and resets the shared reading log and picks which page of readings to show.
 */
#include "sharedstate.h"

DataRecord *SharedState::appendRecord()
{
    // At MaxLogSize nothing is counted and the caller gets nullptr.
    if (DataCount >= MaxLogSize) return nullptr;
    ++DataCount;
    // After clearLog old slots are reused unchanged, so only No is set here; the caller fills the
    // rest.
    if (DataRecords.size() < static_cast<std::size_t>(DataCount))
        DataRecords.resize(static_cast<std::size_t>(DataCount));
    DataRecord &slot = record(DataCount);
    slot.No = DataCount;
    return &slot;
}

void SharedState::clearLog()
{
    DataCount = 0;
    Browsing = false;
}

void ResetToStartupDefaults(SharedState &state)
{
    state.DataCount = 0;
    state.PagePoints = 0;
    state.PageStart = 1;
    state.YRange = 400;
    state.Browsing = false;
    state.varmax = kUnsetExtreme;
    state.varmin = kUnsetExtreme;
    state.shownUnit = kInitialUnitText;
}

void FollowNewestPage(SharedState &state)
{
    // 250 readings give 50 points from 201; 200 give a full 100 from 101; 0 give 0 from 1.
    state.PagePoints = state.DataCount % kPageSize;
    if (state.DataCount >= kPageSize && state.PagePoints == 0) state.PagePoints = kPageSize;
    state.PageStart = state.DataCount - state.PagePoints + 1;
}
