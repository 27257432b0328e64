// Reads the font configuration on a second thread while the main thread waits on other things,
// so the first text laid out finds it ready.
#pragma once

#include <thread>

class FontWarmup
{
public:
    FontWarmup() = default;
    ~FontWarmup();
    FontWarmup(const FontWarmup &) = delete;
    FontWarmup &operator=(const FontWarmup &) = delete;

    // Once; later calls do nothing.
    void start();
    // Waits until the reading is done (at once when it never started), so it is never read
    // twice side by side.
    void finish();
    bool started() const { return m_started; }

private:
    std::thread m_thread;
    bool m_started = false;
};
