#pragma once

#include "TextAreaAnnouncer.h"
#include "core/ports/TextArea.h"

#include <Qsci/qsciscintilla.h>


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

    // Tells screen readers that the text area has the keyboard focus (when it has).
    void announceFocus();

    // The local files a drag offers, by path, in its order; empty when it offers none.
    static QStringList droppedFiles(const QMimeData *source);
    // Takes a drag of local files as a copy, the files staying where they are; false for any other.
    static bool acceptFiles(QDropEvent *event);

signals:
    // Local files were dropped here; their addresses are not inserted as text.
    void filesDropped(const QStringList &paths);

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

    bool m_refocusOnShow = false;
    TextAreaAnnouncer m_announcer;
};
