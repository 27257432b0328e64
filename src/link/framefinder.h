// Finds the meter's frames in the bytes of the line by the pauses between them: a pause of at
// least 20 ms is a frame boundary, and from a boundary on every 18 bytes are a frame. A pause
// counts only where the reader saw it: it emptied the line and, 20 ms or more later, found it
// still empty. The gap between two reads that both found bytes proves nothing, since a reader
// held up by a busy machine finds bytes that arrived long before. Plain code without a port or
// a thread, so every rule can be driven with made-up reads and times.
#pragma once

#include "core/arrivedframe.h"

#include <QByteArrayView>
#include <QList>
#include <QMetaType>

#include <optional>

// What the link threw away since the port was opened.
struct LinkDrops
{
    qint64 bytes = 0;        // every byte that was part of no frame
    qint64 batches = 0;      // runs of bytes between pauses that did not make whole frames
    qint64 realignments = 0; // frames cut short, the boundary found again at the next pause
    friend bool operator==(const LinkDrops &, const LinkDrops &) = default;
};
Q_DECLARE_METATYPE(LinkDrops)

class FrameFinder
{
public:
    static constexpr SteadyNs kPauseNs = 20'000'000; // the line's pause between frames

    // The port was opened (or the search begins again) and its input discarded at `emptied`:
    // what arrives before the line is seen to pause belongs to no frame that can be found.
    void restart(SteadyNs emptied);

    // One look at the line: `bytes` is everything that waited, taken by reads that began at
    // `before` and ended at `after` with the line found empty. Whole frames are appended to
    // `frames` in order, stamped `before`. A look that finds nothing, a pause or more after the
    // line was last emptied, is a pause: it ends the search for a boundary and drops the rest
    // of a frame cut short.
    void look(QByteArrayView bytes, SteadyNs before, SteadyNs after, QList<ArrivedFrame> &frames);

    // When an empty look would decide something (a pause after the last bytes), if ever.
    std::optional<SteadyNs> nextLook() const;

    bool aligned() const { return m_aligned; }
    // Since when the line has been searched for a pause without finding one.
    SteadyNs aligningSince() const { return m_aligningSince; }
    int pendingBytes() const { return int(m_pendingCount); }
    const LinkDrops &drops() const { return m_drops; }

private:
    void paused();
    void dropPending();

    MeterFrame m_pending{};
    qsizetype m_pendingCount = 0;
    SteadyNs m_emptied = 0; // the line was last seen emptied of bytes then
    SteadyNs m_aligningSince = 0;
    bool m_aligned = false;
    bool m_droppingRun = false; // the bytes thrown away while aligning are counted as a batch
    LinkDrops m_drops;
};
