// Where the link hands a copy of each frame it finds, on the reader's thread, before the window
// thread sees it: the journal, so a reading in flight survives a kill.
#pragma once

#include "arrivedframe.h"

#include <functional>

class FrameTap
{
public:
    virtual ~FrameTap() = default;
    // False when it has no room now; it then runs the wake given to setRoomWake once it has.
    virtual bool offer(const ArrivedFrame &frame) = 0;
    virtual void setRoomWake(std::function<void()> wake) = 0;
};
