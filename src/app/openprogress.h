// Reading a saved run for "Open..." with its progress shown and a Cancel button, the window
// answering all along.
#pragma once

#include "core/savedrun.h"

#include <QString>

class QWidget;

// A long file shows the dialog after a moment; a cancelled reading comes back `cancelled`.
SavedRun ReadSavedRunShowingProgress(const QString &path, QWidget *parent = nullptr);
