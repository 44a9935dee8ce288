#pragma once

#include <functional>

class Document;

// The multiple-document frame that holds the document windows.
class DocumentFrame
{
public:
    virtual ~DocumentFrame() = default;

    virtual void showMaximized() = 0;
    // Runs `work` from the event loop once the frame is on screen and drawn.
    virtual void afterShown(std::function<void()> work) = 0;
    // Creates a new, not yet shown document window holding an empty text area.
    // The frame owns it; the logic hears of its end through ProgramEvents::documentClosed().
    virtual Document *createDocument() = 0;
    // The active document window, or null while none is open.
    virtual Document *activeDocument() const = 0;
    // Brings the document's window to the front as the active one, its caption on the frame.
    virtual void activate(Document &document) = 0;
};
