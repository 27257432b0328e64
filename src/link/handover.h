// Marks where values pass between the reader thread and the window thread through Qt's event
// queue, for ThreadSanitizer: Qt is not built with it, so it cannot see the locks that order a
// queued call after the code that made it. Nothing in other builds.
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
// Everything before this on the sending thread happens before what follows HandedOver(token).
inline void HandingOver(void *token)
{
    __tsan_release(token);
}
inline void HandedOver(void *token)
{
    __tsan_acquire(token);
}
#else
inline void HandingOver(void *) {}
inline void HandedOver(void *) {}
#endif
