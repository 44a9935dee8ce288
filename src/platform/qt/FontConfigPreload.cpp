#include "FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace {
FontConfigPreload *running = nullptr;
}

// FcInit() loads the default configuration once per process; a later caller, on any thread,
// gets the one already loaded.
FontConfigPreload::FontConfigPreload()
{
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // No thread to be had (the user's process limit, say): the toolkit reads the
        // configuration itself, as it would without this.
    }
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
