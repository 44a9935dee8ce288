#pragma once

#include <thread>

// Reads the desktop's font configuration on a thread of its own while the program builds and
// maps its frame. Reading it (its XML files and the font cache) is the largest single step of
// start-up, and the toolkit would do it on the main thread at the first font a widget asks for.
// The configuration read is the very one the toolkit would read itself.
// One at a time, made and finished on the main thread.
class FontConfigPreload
{
public:
    FontConfigPreload();
    ~FontConfigPreload();

    FontConfigPreload(const FontConfigPreload &) = delete;
    FontConfigPreload &operator=(const FontConfigPreload &) = delete;

    // Returns once the reading is done, at once if none is under way. Called just before the
    // program's first font, so that the toolkit does not read the configuration a second time
    // alongside.
    static void finish();

private:
    std::thread m_thread;
};
