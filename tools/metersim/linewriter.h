// The simulated meter's bytes written as a real line carries them, from a thread of its own: one
// byte at a time at 9600 8N1 (1.04 ms a byte), frames back to back at the line's full rate or
// spaced to a lower one; optionally first a flood of bytes as fast as the line takes them. A
// writer held up by a busy machine catches up with the bytes that fell due, as a USB bridge
// hands on what its UART received meanwhile.
#pragma once

#include "scenarios.h"

#include <atomic>
#include <functional>
#include <thread>

struct LinePlan
{
    Scenario scenario = Scenario::Ramp;
    double rate = 53;        // frames per second; above the line's rate means back to back
    qint64 count = -1;       // frames, then done; negative: endless
    double floodSeconds = 0; // random bytes without a pause before the first frame
    double startDelay = 0;   // seconds of silence first
    int master = -1;         // where the bytes go
    int teeMaster = -1;      // and a copy, best effort
};

class LineWriter
{
public:
    static constexpr double kByteNs = 1e9 * 10 / 9600; // a start bit, 8 data bits, a stop bit

    // `done` runs on the writer's thread once the planned frames are out.
    LineWriter(LinePlan plan, std::function<void()> done);
    ~LineWriter(); // stops the thread

    quint64 framesSent() const { return m_sent; }
    quint64 floodBytes() const { return m_flooded; }
    bool realTime() const { return m_realTime; }

private:
    void run();
    bool writeByte(char byte);
    bool sleepUntil(qint64 steadyNs);

    LinePlan m_plan;
    std::function<void()> m_done;
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_sent{0};
    std::atomic<quint64> m_flooded{0};
    std::atomic<bool> m_realTime{false};
    std::thread m_thread;
};
