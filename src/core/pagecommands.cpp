/*
 * Moves the shared page by whole pages or back to the newest, and maps the paging keys to those
 * commands.
 */
#include "pagecommands.h"

#include <Qt>

bool RunPageCommand(SharedState &s, PageCommand command)
{
    switch (command) {
    case PageCommand::FirstPage:
        if (s.DataCount <= kPageSize) return false;
        s.Browsing = true;
        s.PageStart = 1;
        s.PagePoints = kPageSize;
        return true;
    case PageCommand::PreviousPage:
        // A full page must lie before this one, so PageStart stays at least 1.
        if (s.PageStart <= kPageSize || s.DataCount <= 0) return false;
        s.Browsing = true;
        s.PageStart -= kPageSize;
        s.PagePoints = kPageSize;
        return true;
    case PageCommand::NewestPage:
        if (s.DataCount < 1) return false;
        s.Browsing = false;
        FollowNewestPage(s);
        return true;
    case PageCommand::NextPage:
        // Runs only while a full page lies from PageStart on: with DataCount 2·kPageSize+5 and
        // PageStart kPageSize+1, the page moves to 2·kPageSize+1 and holds the last 5 readings,
        // and since that page is the newest, browsing stops.
        if (s.DataCount <= 0 || s.DataCount - s.PageStart < kPageSize) return false;
        s.Browsing = true;
        s.PageStart += kPageSize;
        if (s.DataCount - s.PageStart >= kPageSize) {
            s.PagePoints = kPageSize;
        } else {
            s.PagePoints = s.DataCount - s.PageStart + 1;
            s.Browsing = false;
        }
        return true;
    }
    return false;
}

std::optional<PageCommand> PageCommandForKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
        return PageCommand::FirstPage;
    case Qt::Key_PageUp:
        return PageCommand::PreviousPage;
    case Qt::Key_PageDown:
        return PageCommand::NextPage;
    case Qt::Key_End:
        return PageCommand::NewestPage;
    default:
        return std::nullopt;
    }
}
