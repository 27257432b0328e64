// Finds the meter's frames in the bytes of the line by the times they arrived: a pause of at
// least 20 ms is a frame boundary, and from a boundary on every 18 bytes are a frame. Plain
// code without a port or a thread, so every rule can be driven with made-up times.
#pragma once

#include "core/meterframe.h"

#include <QByteArrayView>
#include <QList>
#include <QMetaType>

#include <chrono>
#include <optional>

// A monotonic instant in nanoseconds (std::chrono::steady_clock), as handed between threads.
using SteadyNs = qint64;

inline SteadyNs SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the link threw away since the port was opened.
struct LinkDrops
{
    qint64 bytes = 0;        // every byte that was part of no frame
    qint64 batches = 0;      // runs of bytes between pauses that did not make whole frames
    qint64 realignments = 0; // frames cut short, the boundary found again at the next pause
    friend bool operator==(const LinkDrops &, const LinkDrops &) = default;
};
Q_DECLARE_METATYPE(LinkDrops)

// A whole frame and when its last byte arrived.
struct ArrivedFrame
{
    MeterFrame frame{};
    SteadyNs arrival = 0;
};
Q_DECLARE_METATYPE(ArrivedFrame)

class FrameFinder
{
public:
    static constexpr SteadyNs kPauseNs = 20'000'000; // the line's pause between frames

    // The port was opened (or the search begins again) at `now`: what arrives before the
    // line has paused belongs to no frame that can be found.
    void restart(SteadyNs now);

    // Bytes read together at `at`. Whole frames are appended to `frames` in order. Bytes read
    // together cannot be told apart in time: they count as following each other at once.
    void feed(QByteArrayView bytes, SteadyNs at, QList<ArrivedFrame> &frames);

    // Nothing arrived up to `now`: a line quiet for a pause ends the search for a boundary and
    // drops the rest of a frame cut short.
    void quiet(SteadyNs now);

    // When quiet() has something to decide, if ever: a pause after the last arrival.
    std::optional<SteadyNs> nextDecision() const;

    bool aligned() const { return m_aligned; }
    // Since when the line has been searched for a pause without finding one.
    SteadyNs aligningSince() const { return m_aligningSince; }
    int pendingBytes() const { return int(m_pendingCount); }
    const LinkDrops &drops() const { return m_drops; }

private:
    void dropPending();

    MeterFrame m_pending{};
    qsizetype m_pendingCount = 0;
    SteadyNs m_last = 0; // last arrival, or the restart
    SteadyNs m_aligningSince = 0;
    bool m_aligned = false;
    bool m_droppingRun = false; // the bytes thrown away while aligning are counted as a batch
    LinkDrops m_drops;
};
