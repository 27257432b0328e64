#include "framefinder.h"

void FrameFinder::restart(SteadyNs emptied)
{
    m_pendingCount = 0;
    m_emptied = emptied;
    m_aligningSince = emptied;
    m_aligned = false;
    m_droppingRun = false;
    m_drops = {};
}

void FrameFinder::look(QByteArrayView bytes, SteadyNs before, SteadyNs after,
                       QList<ArrivedFrame> &frames)
{
    if (bytes.isEmpty()) {
        // Nothing can have arrived between the look that emptied the line and this one, which
        // found it empty: the bytes on a line only pile up until read.
        if (before - m_emptied >= kPauseNs) paused();
        return;
    }
    m_emptied = after;
    if (!m_aligned) {
        m_drops.bytes += bytes.size();
        if (!m_droppingRun) ++m_drops.batches;
        m_droppingRun = true;
        return;
    }
    // At the line's full rate frames follow each other with no pause: from a boundary on,
    // each 18 bytes are the next frame.
    for (const char byte : bytes) {
        m_pending[std::size_t(m_pendingCount++)] = std::uint8_t(byte);
        if (m_pendingCount == kFrameSize) {
            ArrivedFrame found;
            found.frame = m_pending;
            found.steady = before;
            frames.append(found);
            m_pendingCount = 0;
        }
    }
}

void FrameFinder::paused()
{
    if (!m_aligned) {
        m_aligned = true; // the next byte starts a frame
        m_droppingRun = false;
    } else if (m_pendingCount > 0) {
        dropPending();
    }
}

std::optional<SteadyNs> FrameFinder::nextLook() const
{
    if (m_aligned && m_pendingCount == 0) return std::nullopt;
    return m_emptied + kPauseNs;
}

void FrameFinder::dropPending()
{
    // A frame cut short: the pause after it is the boundary the next frame starts from.
    m_drops.bytes += m_pendingCount;
    ++m_drops.batches;
    ++m_drops.realignments;
    m_pendingCount = 0;
}
