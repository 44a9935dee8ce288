#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

class Command;
class Document;

// What the windows pass on to the program's logic: every menu item, toolbar button and close.
class ProgramEvents
{
public:
    virtual ~ProgramEvents() = default;

    // A toolbar button or a File menu item: of the document's window it is in, or of the frame's
    // own menu when there is no document.
    virtual void run(Command command, Document *document) = 0;
    virtual void reopenRecent(int index) = 0;
    // Local files dropped on a document window, by path, in the order the drag gave them.
    virtual void openDropped(const QStringList &paths) = 0;
    // Closing the frame. Returns false when the user chose to keep the program running.
    virtual bool exitProgram() = 0;

    // The resize of a document window, in twips of its inner area.
    virtual void documentResized(Document &document, bool minimized, int innerWidthTwips, int innerHeightTwips) = 0;

    // A document window asks whether it may close; false keeps it open.
    virtual bool documentMayClose(Document &document) = 0;
    virtual void documentClosed(Document &document) = 0;

    // The user changed the document's text (typing, a paste, a tag, Undo, Redo): `removed` bytes at
    // `position` were replaced by `inserted`. Told in order once the text holds the change, at the
    // latest when the event that made it is done; reading a file into the window is no such change.
    virtual void documentEdited(Document &document, qsizetype position, qsizetype removed, const QByteArray &inserted) = 0;
    // Undo or Redo brought the text back to what was last read or saved.
    virtual void documentBackToSaved(Document &document) = 0;
};
