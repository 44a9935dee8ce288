#pragma once

#include <QAccessibleWidget>

class ScintillaTextArea;

// The text area as screen readers (and the program's own tests) see it. In the 8-bit model a
// character offset is the byte offset, so every position answers at once, however large the text;
// no answer reads more than the line it is about.
//
// Units, each a range [start, end) of offsets (offsets below 0 or past the end mean the end):
// - a character is one byte; at the end of the text there is none: "" at (end, end);
// - a line runs from its first character to the first of the next line, its line end (CR LF, a
//   lone CR or a lone LF) included; a line that wraps on screen is still one line; a text that
//   ends in a line end has an empty last line at (end, end);
// - a word is a run of word characters or a run of punctuation, with the blanks and the line end
//   after it; the blanks that open a line are a word of their own; no word crosses a line end.
// Before the first unit there is "" at (0, 0), after the last "" at (end, end).
class TextAreaAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface
{
public:
    explicit TextAreaAccessible(ScintillaTextArea *area);

    static QAccessibleInterface *factory(const QString &className, QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;
    using QAccessibleWidget::text;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    struct Range
    {
        int start;
        int end;
    };

    ScintillaTextArea *area() const;
    int clampOffset(int offset) const;
    // The unit of the given type at an offset already clamped.
    Range unitAt(int offset, QAccessible::TextBoundaryType type) const;
    Range lineAt(int offset) const;
    Range wordAt(int offset) const;
    QString textOf(Range range, int *startOffset, int *endOffset) const;
};
