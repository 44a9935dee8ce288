#pragma once

#include <QByteArray>
#include <QtGlobal>

// The editing surface of one document and the only store of its content.
// Text is 8-bit: one byte is one character, and offsets count bytes (CR LF counts two).
class TextArea
{
public:
    virtual ~TextArea() = default;

    virtual QByteArray text() const = 0;
    // Replaces everything as one undoable edit; afterwards the caret is at 0 with nothing selected.
    virtual void setText(const QByteArray &text) = 0;
    // Replaces everything with a file's bytes: no undo step, the undo history emptied, caret at 0.
    virtual void loadBytes(const QByteArray &bytes) = 0;

    virtual qsizetype selStart() const = 0;
    // Puts the caret at the offset with nothing selected; offsets outside the text are clamped into it.
    virtual void setSelStart(qsizetype offset) = 0;
    virtual qsizetype selLength() const = 0;
    virtual QByteArray selText() const = 0;
    // Replaces the selection (or inserts at the caret); afterwards the caret is after the new text.
    virtual void setSelText(const QByteArray &text) = 0;

    virtual void giveFocus() = 0;
    virtual void refresh() = 0;

    virtual void setVisible(bool visible) = 0;
    virtual void setWidthTwips(int twips) = 0;
};
