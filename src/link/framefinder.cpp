#include "framefinder.h"

void FrameFinder::restart(SteadyNs now)
{
    m_pendingCount = 0;
    m_last = now;
    m_aligningSince = now;
    m_aligned = false;
    m_droppingRun = false;
    m_drops = {};
}

void FrameFinder::feed(QByteArrayView bytes, SteadyNs at, QList<ArrivedFrame> &frames)
{
    if (bytes.isEmpty()) return;
    const bool afterPause = at - m_last >= kPauseNs;
    m_last = at;
    if (!m_aligned) {
        if (!afterPause) {
            m_drops.bytes += bytes.size();
            if (!m_droppingRun) ++m_drops.batches;
            m_droppingRun = true;
            return;
        }
        m_aligned = true; // these bytes start a frame
    } else if (afterPause && m_pendingCount > 0) {
        dropPending();
    }
    // At the line's full rate frames follow each other with no pause: from a boundary on,
    // each 18 bytes are the next frame.
    for (const char byte : bytes) {
        m_pending[std::size_t(m_pendingCount++)] = std::uint8_t(byte);
        if (m_pendingCount == kFrameSize) {
            frames.append(ArrivedFrame{m_pending, at});
            m_pendingCount = 0;
        }
    }
}

void FrameFinder::quiet(SteadyNs now)
{
    if (now - m_last < kPauseNs) return;
    if (!m_aligned) {
        m_aligned = true;
        m_droppingRun = false;
    } else if (m_pendingCount > 0) {
        dropPending();
    }
}

std::optional<SteadyNs> FrameFinder::nextDecision() const
{
    if (m_aligned && m_pendingCount == 0) return std::nullopt;
    return m_last + kPauseNs;
}

void FrameFinder::dropPending()
{
    // A frame cut short: the pause after it is the boundary the next frame starts from.
    m_drops.bytes += m_pendingCount;
    ++m_drops.batches;
    ++m_drops.realignments;
    m_pendingCount = 0;
}
