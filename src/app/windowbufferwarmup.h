#pragma once
// Start-up work done on the second core while the window thread builds the panels.

#include <thread>

class QWidget;

// Allocates the window's backing store at the window's size and touches its pages, so that the
// first paint writes to memory that is already there: fresh memory is dear on some machines
// (on a virtual machine each page can cost tens of microseconds on first touch), and the
// backing store is the largest piece of it the first frame needs. The buffer is the helper's
// until it joins, when this is destroyed: keep it only where the window thread does not paint.
class WindowBufferWarmup
{
public:
    explicit WindowBufferWarmup(QWidget &window);

private:
    std::jthread m_thread;
};
