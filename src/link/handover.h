// Marks where values pass between the reader thread and the window thread through Qt's event
// queue, for ThreadSanitizer: Qt is not built with it, so it cannot see the locks that order a
// queued call after the code that made it. Nothing in other builds.
#pragma once

#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
// In the runtime, not in its header.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

// Runs `post` (an emit or an invocation queued for the other thread) as a hand-over: what this
// thread did before happens before what the other does after HandedOver(token). Qt copies the
// values inside `post`, under its own lock; those copies are left out of the sanitizer's sight.
template <typename Post> void HandOver(void *token, Post &&post)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(token);
    __tsan_ignore_thread_begin();
#else
    (void)token;
#endif
    std::forward<Post>(post)();
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_end();
#endif
}

// The receiving end of HandOver (and of a value returned through a blocking call).
inline void HandedOver(void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(token);
#else
    (void)token;
#endif
}

// The sending end for a value a blocking call returns.
inline void HandingOver(void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(token);
#else
    (void)token;
#endif
}
