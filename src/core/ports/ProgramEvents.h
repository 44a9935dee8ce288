#pragma once

#include <QString>

class Document;

// What the windows pass on to the program's logic: every menu item, toolbar button and close.
class ProgramEvents
{
public:
    virtual ~ProgramEvents() = default;

    // The frame's own File menu.
    virtual void newDocument() = 0;
    virtual void openDocument() = 0;
    virtual void reopenRecent(int index) = 0;
    // File > Exit of either window, the toolbar's Exit, and closing the frame.
    // Returns false when the user chose to keep the program running.
    virtual bool exitProgram() = 0;

    // A document window's File menu and toolbar.
    virtual void toolbarButton(Document &document, const QString &key) = 0;
    virtual void saveDocument(Document &document) = 0;
    virtual void printDocument(Document &document) = 0;
    // The resize of a document window, in twips of its inner area.
    virtual void documentResized(Document &document, bool minimized, int innerWidthTwips, int innerHeightTwips) = 0;

    // A document window asks whether it may close; false keeps it open.
    virtual bool documentMayClose(Document &document) = 0;
    virtual void documentClosed(Document &document) = 0;
};
