/*
 * Runs FcInit once on a second thread; finish and the destructor join it.
 */
#include "fontwarmup.h"

#include <fontconfig/fontconfig.h>

FontWarmup::~FontWarmup()
{
    finish();
}

void FontWarmup::start()
{
    if (m_started) return;
    m_started = true;
    m_thread = std::thread([] { FcInit(); });
}

void FontWarmup::finish()
{
    if (m_thread.joinable()) m_thread.join();
}
