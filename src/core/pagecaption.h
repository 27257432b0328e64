// What a page of readings holds, in one line for a picture of the graph: the thermocouple type,
// the unit and the time from its first reading to its last.
#pragma once

#include "sharedstate.h"

#include <QLocale>
#include <QString>

// "TYPE K · ℃ · 13.12.26 17:04:15 – 17:05:54" for the page the charts show (PageStart and
// PagePoints); a page of several types or units names each, in order; what no reading of the
// page holds is said so ("no unit", "no times").
QString PageCaption(const SharedState &state, const QLocale &locale = QLocale());
