#pragma once

#include <functional>
#include <optional>

class DocumentFrame;
class FileDialog;
class FileSystem;
class Folders;
class KeyLockState;
class MessageBox;
class MousePointer;
class PrintDialog;
class Printer;
class Process;
class ProgramEvents;
class RecentFileItems;
class RecoveryStore;
class SettingsStore;

// What a caller puts in place of the desktop's own parts, and which of the program's ties to the
// session it makes: by default every part is the real one and every tie is made, as main() needs.
// A part given here is used instead, and the desktop's own is not made at all.
struct DesktopOptions
{
    // A frame of the caller's own in place of the main window, with its recent-file items.
    struct Frame
    {
        DocumentFrame &frame;
        RecentFileItems &recentItems;
        // Tells the frame the program its windows report to, once the program exists; none for a
        // frame that makes no windows.
        std::function<void(ProgramEvents &)> setEvents = {};
    };

    // With a frame of its own, the main window's lock keys, status ticker, print dialog and theme
    // icon are neither made nor used; the file dialog and message boxes, which sit over the main
    // window, must then be given too.
    std::optional<Frame> frame = std::nullopt;
    FileDialog *fileDialog = nullptr;
    FileSystem *files = nullptr;
    Folders *folders = nullptr;
    const KeyLockState *keyLocks = nullptr;
    MessageBox *messages = nullptr;
    MousePointer *pointer = nullptr;
    PrintDialog *printDialog = nullptr;
    Printer *printer = nullptr;
    Process *process = nullptr;
    SettingsStore *settings = nullptr;
    RecoveryStore *recovery = nullptr;

    // The desktop session manager's saves and "die", and the stop signals, reach the program.
    bool sessionManagement = true;
    bool stopSignals = true;
    // The main window takes the icon theme's picture once it is on screen.
    bool themeIcon = true;
};
