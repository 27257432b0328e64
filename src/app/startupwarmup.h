#pragma once
// Start-up work done on the second core while the window thread builds the window. Each helper
// prepares something the window thread will use and is joined before the window thread needs
// it; nothing of this program's state is shared while it runs.

#include <QString>

#include <thread>

class QWidget;

// Reads Qt's font list from the font configuration and works out the fallback families of the
// faces whose first texts need them (the default face, which has no font of its own, and the
// panel face, which lacks the degree signs). Both are kept by Qt for every thread, so the
// window thread finds them ready; the faces themselves are made per thread and are not shared.
// Needs the application object; joins when destroyed.
class FontWarmup
{
public:
    FontWarmup(const QString &defaultFamily, qreal defaultPoints, const QString &panelFamily);

private:
    std::jthread m_thread;
};

// Allocates the window's backing store at the window's size and touches its pages, so that the
// first paint writes to memory that is already there: fresh memory is dear on some machines
// (on a virtual machine each page can cost tens of microseconds on first touch), and the
// backing store is the largest piece of it the first frame needs. Joins when destroyed, so
// the window thread must keep it alive only while it does not paint.
class WindowBufferWarmup
{
public:
    explicit WindowBufferWarmup(QWidget &window);

private:
    std::jthread m_thread;
};
