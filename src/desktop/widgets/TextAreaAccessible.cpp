/*
 * Answers a screen reader's questions by asking the text area through Scintilla messages, and
 * keeps no copy of the text. Offsets from the caller go through clampOffset() before they are
 * used. The before, at and after queries find a range with unitAt(), which hands over to lineAt()
 * or wordAt(), and textOf() then reports that range and reads its text. Edits come together in
 * replaceText(), which works through the selection, so an edit made here also replaces what the
 * user had selected.
 */
#include "TextAreaAccessible.h"

#include "ScintillaTextArea.h"
#include "core/editing/CharacterReferences.h"

#include <algorithm>
#include <cctype>

TextAreaAccessible::TextAreaAccessible(ScintillaTextArea *area) : QAccessibleWidget(area, QAccessible::EditableText) {}

QAccessibleInterface *TextAreaAccessible::factory(const QString &className, QObject *object)
{
    // Qt also tries the names of an object's base classes, so a subclass of the text area matches
    // too. The name test is what makes the cast below valid; a null answer lets Qt go on to other
    // factories.
    if (className == QLatin1StringView(ScintillaTextArea::staticMetaObject.className()) && object && object->isWidgetType())
        return new TextAreaAccessible(static_cast<ScintillaTextArea *>(object));
    return nullptr;
}

ScintillaTextArea *TextAreaAccessible::area() const
{
    return static_cast<ScintillaTextArea *>(widget());
}

void *TextAreaAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast moves the pointer to the right base class before it turns into void*. Returning
    // plain this would give the caller the address of another base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextAreaAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

// In a text of 10 bytes, -1 and 12 both give 10, while 4 stays 4.
int TextAreaAccessible::clampOffset(int offset) const
{
    const int count = characterCount();
    if (offset < 0)
        return count;
    return std::min(offset, count);
}

void TextAreaAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && area()->selLength() > 0) {
        *startOffset = int(area()->selStart());
        *endOffset = int(area()->selStart() + area()->selLength());
    }
}

int TextAreaAccessible::selectionCount() const
{
    return area()->selLength() > 0 ? 1 : 0;
}

void TextAreaAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextAreaAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        area()->setSelStart(area()->caretOffset());
}

void TextAreaAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The anchor goes first and the caret second, so the caret lands on endOffset. Both are
    // clamped because Scintilla gives negative values meanings of its own: a negative anchor would
    // drop the selection.
    area()->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(clampOffset(startOffset)),
                          static_cast<long>(clampOffset(endOffset)));
}

int TextAreaAccessible::cursorPosition() const
{
    return int(area()->caretOffset());
}

void TextAreaAccessible::setCursorPosition(int position)
{
    area()->setSelStart(clampOffset(position));
}

QString TextAreaAccessible::text(int startOffset, int endOffset) const
{
    const int start = clampOffset(startOffset);
    const int end = clampOffset(endOffset);
    // A reversed range is not swapped: text(5, 2) is empty, like text(5, 5).
    if (end <= start)
        return QString();
    return QString::fromLatin1(area()->range(start, end - start), end - start);
}

namespace {

// Scintilla's own classes of bytes, so that words end where Ctrl+Left and Ctrl+Right stop.
enum class CharClass { Blank, LineEnd, Word, Punctuation };

CharClass classOf(unsigned char c)
{
    // Tested before the blanks, since CR and LF are also below the space character.
    if (c == '\r' || c == '\n')
        return CharClass::LineEnd;
    if (c <= ' ')
        return CharClass::Blank;
    // Bytes from 0x80 up count as letters, so an accented Latin-1 letter does not split its word.
    // The parameter is unsigned because isalnum() is undefined for negative values.
    if (c >= 0x80 || std::isalnum(c) || c == '_')
        return CharClass::Word;
    return CharClass::Punctuation;
}

} // namespace

TextAreaAccessible::Range TextAreaAccessible::lineAt(int offset) const
{
    ScintillaTextArea *a = area();
    const long line = a->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(offset));
    const int start = int(a->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    const long next = a->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
    const int count = characterCount();
    // Past the last line Scintilla may answer -1, which becomes the end of the text. In "ab", CR
    // LF, "cd", offset 1 gives {0, 4} and offset 5 gives {4, 6}.
    return {start, next < 0 ? count : std::min(int(next), count)};
}

// Needs an offset before the end of the text, which unitAt() checks. In "ab, c", offset 3 is a
// blank, so the search goes back to the comma at 2 and forward to the "c" at 4: the word is {2,
// 4}.
TextAreaAccessible::Range TextAreaAccessible::wordAt(int offset) const
{
    ScintillaTextArea *a = area();
    const auto classAt = [a](int position) {
        return classOf(static_cast<unsigned char>(a->SendScintilla(QsciScintillaBase::SCI_GETCHARAT,
                                                                  static_cast<unsigned long>(position))));
    };
    const Range line = lineAt(offset);
    // A word starts at the line's start and wherever a run of word characters or punctuation begins.
    const auto startsWord = [&](int position) {
        if (position == line.start)
            return true;
        const CharClass here = classAt(position);
        // Looking at position - 1 stays within the line, because the line's start has been
        // answered above.
        return (here == CharClass::Word || here == CharClass::Punctuation) && classAt(position - 1) != here;
    };
    int start = offset;
    // Ends at the line's start at the latest, as that counts as a word start.
    while (!startsWord(start))
        --start;
    // Starting one past the offset keeps the range from being empty; stopping at line.end leaves
    // the line end with the last word.
    int end = offset + 1;
    while (end < line.end && !startsWord(end))
        ++end;
    return {start, end};
}

TextAreaAccessible::Range TextAreaAccessible::unitAt(int offset, QAccessible::TextBoundaryType type) const
{
    const int count = characterCount();
    switch (type) {
    case QAccessible::CharBoundary:
        return offset < count ? Range {offset, offset + 1} : Range {count, count};
    case QAccessible::WordBoundary:
        return offset < count ? wordAt(offset) : Range {count, count};
    // No test for the end of the text is needed here, since the end offset belongs to the last
    // line. Paragraphs and sentences are answered as lines.
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::SentenceBoundary:
        return lineAt(offset);
    case QAccessible::NoBoundary:
        break;
    }
    return {0, count};
}

QString TextAreaAccessible::textOf(Range range, int *startOffset, int *endOffset) const
{
    *startOffset = range.start;
    *endOffset = range.end;
    return text(range.start, range.end);
}

QString TextAreaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    return textOf(unitAt(clampOffset(offset), boundaryType), startOffset, endOffset);
}

QString TextAreaAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    const Range here = unitAt(clampOffset(offset), boundaryType);
    if (here.start == 0)
        return textOf({0, 0}, startOffset, endOffset);
    // Units follow each other without gaps, so the byte before this unit is the last of the
    // previous one. In "ab, c", the word at 4 starts at 4, and offset 3 leads to {2, 4}.
    return textOf(unitAt(here.start - 1, boundaryType), startOffset, endOffset);
}

QString TextAreaAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    const int count = characterCount();
    const Range here = unitAt(clampOffset(offset), boundaryType);
    if (here.end >= count)
        return textOf({count, count}, startOffset, endOffset);
    // The end of a unit is not part of it, so it is already the first offset of the next.
    return textOf(unitAt(here.end, boundaryType), startOffset, endOffset);
}

int TextAreaAccessible::characterCount() const
{
    return int(area()->length());
}

QRect TextAreaAccessible::characterRect(int offset) const
{
    ScintillaTextArea *a = area();
    const auto position = static_cast<unsigned long>(clampOffset(offset));
    const int x = int(a->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, static_cast<long>(position)));
    const int y = int(a->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, static_cast<long>(position)));
    const int height = int(a->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    // The width is the distance to the next position. After a line's last character that position
    // is on another row, so x = 300 followed by 10 would give -290; the minimum of 1 keeps the
    // rectangle valid.
    const int width = std::max(1, int(a->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL,
                                                       static_cast<long>(position + 1))) - x);
    return QRect(a->viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height));
}

int TextAreaAccessible::offsetAtPoint(const QPoint &point) const
{
    ScintillaTextArea *a = area();
    const QPoint local = a->viewport()->mapFromGlobal(point);
    // Gives -1 when the point is not close to any character.
    return int(a->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(local.x()),
                                static_cast<long>(local.y())));
}

void TextAreaAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The second argument is the end Scintilla favours when the range does not fit in the view, so
    // the start of the substring is the part kept visible.
    area()->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(clampOffset(endIndex)),
                          static_cast<long>(clampOffset(startIndex)));
}

QString TextAreaAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    // The whole text is in one font with no styles: one run. A screen reader walks the runs of a
    // line to split it by language, so an empty run would cut the line's last character off.
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void TextAreaAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TextAreaAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void TextAreaAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // Checked before the selection is touched, so a refused edit leaves the user's selection as it
    // was.
    if (area()->isReadOnly())
        return;
    // With equal offsets the selection is empty and the text is simply inserted there; with empty
    // text the range is deleted.
    setSelection(0, startOffset, endOffset);
    area()->setSelText(CharacterReferences::toLatin1(text));
}
