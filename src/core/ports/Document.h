#pragma once

#include "FileStamp.h"

#include <QString>
#include <optional>

class TextArea;
class PrintDialog;

// One document window as the program's logic sees it.
class Document
{
public:
    virtual ~Document() = default;

    virtual TextArea &textArea() = 0;
    virtual PrintDialog &printDialog() = 0;

    virtual QString caption() const = 0;
    virtual void setCaption(const QString &caption) = 0;

    // The file the document was last read from or saved to, exactly as the dialog gave it.
    virtual QString filePath() const = 0;
    virtual void setFilePath(const QString &path) = 0;

    // What the system said of that file when the document last read it or wrote it, so that a save
    // can tell whether anyone changed it since.
    struct FileSeen
    {
        FileStamp stamp;
        bool bySave = false;  // else when it was read
    };
    // None for a document made with New or never saved, or when the system could not say.
    virtual std::optional<FileSeen> fileSeen() const = 0;
    virtual void setFileSeen(const std::optional<FileSeen> &seen) = 0;

    // Shows the window maximized inside the frame; it becomes the active document.
    virtual void show() = 0;

    // Whether the text changed since the document was created, read or last saved.
    virtual bool isModified() const = 0;
    // False marks the text as saved; true marks it changed until the next save, whatever Undo does
    // (a recovered text, which no file holds).
    virtual void setModified(bool modified) = 0;
};
