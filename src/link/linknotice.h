// The words for what the line threw away, shown on the connection bar's tooltip and logged.
#pragma once

#include "framefinder.h"

#include <QString>

// "1 batch", "3 batches".
QString CountedText(qint64 n, const char *one, const char *many);

// Empty when nothing was thrown away and the line pauses; `since` is when the port was opened,
// as the user reads a time.
QString LinkNoticeText(const LinkDrops &drops, bool lineWithoutPauses, const QString &since);
