#pragma once

#include "TextAreaAnnouncer.h"
#include "core/ports/TextArea.h"

#include <Qsci/qsciscintilla.h>
#include <optional>

// The document text area on QScintilla in its 8-bit model: one byte is one character, offsets
// are byte offsets, every byte and every line end is kept as read, and Return types CR LF.
class ScintillaTextArea : public QsciScintilla, public TextArea
{
    Q_OBJECT

public:
    explicit ScintillaTextArea(QWidget *parent = nullptr);

    QByteArray text() const override;
    void setText(const QByteArray &text) override;
    void loadBytes(const QByteArray &bytes) override;
    qsizetype selStart() const override;
    void setSelStart(qsizetype offset) override;
    qsizetype selLength() const override;
    QByteArray selText() const override;
    void setSelText(const QByteArray &text) override;
    void giveFocus() override;
    void refresh() override;
    void setVisible(bool visible) override;
    void setWidthTwips(int twips) override;

    qsizetype length() const;
    qsizetype caretOffset() const;
    // The document's bytes in place, valid until the next edit.
    const char *bytes() const;
    // Bytes [start, start + length) in place, valid until the next edit.
    const char *range(qsizetype start, qsizetype length) const;

    bool isModified() const;
    void setUnmodified();
    // Tells the last change (textEdited), if it is not told yet; it is anyway once the event that
    // made it is done.
    void tellEdit();

    // Tells screen readers that the text area has the keyboard focus (when it has).
    void announceFocus();

    // The local files a drag offers, by path, in its order; empty when it offers none.
    static QStringList droppedFiles(const QMimeData *source);
    // Takes a drag of local files as a copy, the files staying where they are; false for any other.
    static bool acceptFiles(QDropEvent *event);

signals:
    // Local files were dropped here; their addresses are not inserted as text.
    void filesDropped(const QStringList &paths);
    // The user's change of the text, once the text holds it: `removed` bytes at `position`
    // replaced by `inserted`. Loading bytes is not such a change.
    void textEdited(qsizetype position, qsizetype removed, const QByteArray &inserted);
    // Undo or Redo brought the text back to where it was last loaded or marked unmodified.
    void backToSaved();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The text-based setter stops at the first NUL; documents go through setText(QByteArray).
    using QsciScintilla::setText;
    void keepSelectionStream();
    void replaceSelectionBytes(const QByteArray &bytes);
    void configure();

    void noteChange(int position, int type, int length);

    // A change that Scintilla is making, told once it is made.
    struct PendingEdit
    {
        qsizetype position = 0;
        qsizetype removed = 0;
        qsizetype inserted = 0;
    };
    std::optional<PendingEdit> m_pending;
    bool m_tellQueued = false;

    bool m_refocusOnShow = false;
    // Loading bytes or marking the save point: the changes it makes are not the user's.
    bool m_quiet = false;
    TextAreaAnnouncer m_announcer;
};
