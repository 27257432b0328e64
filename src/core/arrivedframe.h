// A whole frame as the link hands it on: its bytes, its place in the line's order, and when it
// arrived, on the steady clock and on the wall clock the log shows.
#pragma once

#include "meterframe.h"

#include <chrono>
#include <QDateTime>
#include <QMetaType>

// A monotonic instant in nanoseconds (std::chrono::steady_clock).
using SteadyNs = qint64;

inline SteadyNs SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct ArrivedFrame
{
    MeterFrame frame{};
    quint64 seq = 0;     // 1, 2, 3... for as long as the link lives, across reopenings
    SteadyNs steady = 0; // when its bytes were taken from the line
    QDateTime wall;      // the same moment as the user reads a time
};
Q_DECLARE_METATYPE(ArrivedFrame)
