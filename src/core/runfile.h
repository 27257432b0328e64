// A saved run read for viewing only, beside the log: a recording of any length is streamed
// through the spreadsheet-ready CSV's reader a batch at a time into the run view's compact
// columns, never a record per reading; the other kinds of saved run are read as Open... reads
// them.
#pragma once

#include "runseries.h"

#include <atomic>
#include <QString>

// About 260 MB of columns; a longer file shows its first readings and says so.
inline constexpr qint64 kMaxViewedReadings = 10'000'000;

struct RunFileResult
{
    RunSeries series;
    QString refusal;  // why the file cannot be shown, for the user; empty when it can
    qint64 found = 0; // readings in the file
    bool cancelled = false;
};

// Reads the file; `cancelled`, when given, is looked at between batches and ends the reading.
RunFileResult ReadRunForViewing(const QString &path, const std::atomic<bool> *cancelled = nullptr,
                                qint64 maxReadings = kMaxViewedReadings);
