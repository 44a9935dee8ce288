/*
 * Turns each accessibility query or edit into calls on the text area, which holds the text, caret
 * and selection. Offsets from a client go through clampOffset before they reach the editor. Text
 * by unit is found by boundaries as a half-open range and then read with text(start, end). Edits
 * end in replaceText, which selects the range and replaces the selection, so they move the user's
 * selection too.
 */
#include "TextAreaAccessible.h"

#include "ScintillaTextArea.h"
#include "editing/CharacterReferences.h"

#include <algorithm>

TextAreaAccessible::TextAreaAccessible(ScintillaTextArea *area) : QAccessibleWidget(area, QAccessible::EditableText) {}

// Qt asks with the object's own class name and then with those of its base classes, so a subclass
// of the text area is matched too; nullptr leaves the object to other factories.
QAccessibleInterface *TextAreaAccessible::factory(const QString &className, QObject *object)
{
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
    // Each interface is a separate base subobject with its own address, so the cast must come
    // before the pointer becomes void*; a bare this would point at the wrong one.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TextAreaAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(t);
}

QAccessible::State TextAreaAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

// A negative offset means the end of the text, and one past the end is cut to it: with 10
// characters, -1 and 25 both give 10, and 4 stays 4.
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
    // SCI_SETSEL takes the anchor first and the caret second, so the caret lands at endOffset.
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
    if (end <= start)
        return QString();
    // Latin-1 turns each byte into one QChar, so indexes in the string match the offsets; the
    // explicit length keeps a NUL byte from ending the text early.
    return QString::fromLatin1(area()->range(start, end - start), end - start);
}

bool TextAreaAccessible::boundaries(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
{
    ScintillaTextArea *a = area();
    const int count = characterCount();
    switch (type) {
    case QAccessible::CharBoundary:
        if (offset >= count)
            return false;
        *start = offset;
        *end = offset + 1;
        return true;
    // The last argument, 1, counts word characters only, so an offset between two spaces gives
    // start equal to end and no word.
    case QAccessible::WordBoundary:
        *start = int(a->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(offset), 1L));
        *end = int(a->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, static_cast<unsigned long>(offset), 1L));
        return *start < *end;
    // All three mean a document line, line end included: in "ab\ncd" offset 1 gives 0 to 3. An
    // empty last line gives an empty range, hence false.
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::SentenceBoundary: {
        const long line = a->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(offset));
        *start = int(a->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
        const long next = a->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
        *end = next < 0 ? count : int(next);
        return *start < *end;
    }
    case QAccessible::NoBoundary:
        *start = 0;
        *end = count;
        return true;
    }
    return false;
}

// When no unit is found the result is empty and both offsets stay -1.
QString TextAreaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0, end = 0;
    if (!boundaries(clampOffset(offset), boundaryType, &start, &end))
        return QString();
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString TextAreaAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0, end = 0;
    if (!boundaries(clampOffset(offset), boundaryType, &start, &end) || start == 0)
        return QString();
    // start - 1 is the last character of the unit before: for lines in "ab\ncd", offset 4 has
    // start 3, and offset 2 then gives 0 to 3.
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString TextAreaAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0, end = 0;
    if (!boundaries(clampOffset(offset), boundaryType, &start, &end) || end >= characterCount())
        return QString();
    return textAtOffset(end, boundaryType, startOffset, endOffset);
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
    // After the last character of a line the next position may lie further left, on the next line;
    // the difference is then negative and the width becomes 1.
    const int width = std::max(1, int(a->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL,
                                                       static_cast<long>(position + 1))) - x);
    return QRect(a->viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height));
}

int TextAreaAccessible::offsetAtPoint(const QPoint &point) const
{
    ScintillaTextArea *a = area();
    const QPoint local = a->viewport()->mapFromGlobal(point);
    return int(a->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(local.x()),
                                static_cast<long>(local.y())));
}

void TextAreaAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The second argument has priority when the range does not fit the view, so it is the start
    // that stays visible.
    area()->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(clampOffset(endIndex)),
                          static_cast<long>(clampOffset(startIndex)));
}

QString TextAreaAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = clampOffset(offset);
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
    // Checked before the selection is touched, so a refused edit leaves it as it was.
    if (area()->isReadOnly())
        return;
    setSelection(0, startOffset, endOffset);
    // With an empty range this only inserts, which is how insertText works; an empty text only
    // deletes.
    area()->setSelText(CharacterReferences::toLatin1(text));
}
