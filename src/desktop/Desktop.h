#pragma once

#include "DesktopOptions.h"
#include "core/app/Program.h"
#include "core/ports/Platform.h"

#include <memory>
#include <optional>
#include <vector>

class MainWindow;
class QtPrinter;
class StatusTicker;

// The whole program on the desktop: the Qt implementations of the platform (or a caller's
// replacements), the frame, the logic they are wired to, and the ties to the session. Each part is
// made after the parts it is handed and destroyed before them. A QApplication must exist first
// (a QCoreApplication is enough when the frame, dialogs, message boxes, pointer and printer are
// replaced).
class Desktop
{
public:
    explicit Desktop(const DesktopOptions &options = {});
    ~Desktop();
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    Program &program() const { return *m_program; }
    // What the program was given.
    const Platform &platform() const { return *m_platform; }
    // The main window and its status ticker; there are none when the caller gave a frame of its own.
    MainWindow &mainWindow() const;
    const StatusTicker &ticker() const;

private:
    DesktopOptions::Frame makeMainWindow(const DesktopOptions &options);
    Platform wirePlatform(const DesktopOptions &options, const DesktopOptions::Frame &frame);
    // The printer of the Print commands and of the main window's print dialog, made once either needs it.
    QtPrinter &qtPrinter();
    template<class Part, class... Arguments> Part &make(Arguments &&...arguments);

    // Everything made here, in the order it was made.
    std::vector<std::shared_ptr<void>> m_made;
    MainWindow *m_mainWindow = nullptr;
    StatusTicker *m_ticker = nullptr;
    QtPrinter *m_qtPrinter = nullptr;
    std::optional<Platform> m_platform;
    Program *m_program = nullptr;
};
