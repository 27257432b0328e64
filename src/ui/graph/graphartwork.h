// The graph window's own picture, drawn in code: its window icon.
#pragma once

#include <QIcon>

// A small plot with a red trace, at 16 and 32 pixels.
QIcon GraphWindowIcon();
