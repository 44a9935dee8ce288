#include "FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

namespace {
FontConfigPreload *running = nullptr;
}

// FcInit() loads the default configuration once per process; a later caller, on any thread,
// gets the one already loaded.
FontConfigPreload::FontConfigPreload() : m_thread([] { FcInit(); })
{
    running = this;
}

FontConfigPreload::~FontConfigPreload()
{
    finish();
    running = nullptr;
}

void FontConfigPreload::finish()
{
    if (running && running->m_thread.joinable())
        running->m_thread.join();
}
