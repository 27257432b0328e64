// The page commands of both chart windows (first, previous, newest, next page) on the shared
// page state.
#pragma once

#include "sharedstate.h"

#include <optional>

enum class PageCommand
{
    FirstPage,
    PreviousPage,
    NewestPage,
    NextPage
};

// Runs the command when its condition holds and returns whether it ran; a command that does
// not run changes nothing, and the caller then refreshes nothing either.
bool RunPageCommand(SharedState &state, PageCommand command);

// The keys that page a chart (Home, Page Up, Page Down, End), for people who don't use a mouse.
std::optional<PageCommand> PageCommandForKey(int key);
