/*
 * Turns raw fuzz input into one tag-button case and models the outcome by plain slicing and
 * joining of bytes, so a caller can compare an editor's real text and caret with it. decode fills
 * in the whole case in one pass, and describe later formats the key, selection and text for a
 * failure report.
 */
#include "TagCase.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "core/commands/CommandTable.h"
#include "core/editing/TagTable.h"

namespace {

QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The key of the toolbar button that runs the tag command.
QString keyOf(Command::Tag tag)
{
    for (const ToolbarButton &button : CommandTable::toolbar()) {
        if (button.command == tag)
            return QString::fromLatin1(button.key.data(), qsizetype(button.key.size()));
    }
    return QString();
}

} // namespace

TagCase TagCase::decode(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const auto commands = TagTable::commands();
    const TagCommand &command = commands[input.byte() % commands.size()];
    const qsizetype first = input.u16();
    const qsizetype second = input.u16();
    const QByteArray text = input.rest();
    // The + 1 allows a start at the very end and keeps the divisor above zero for an empty text.
    // With 10 bytes of text, first = 25 gives 25 % 11 = 3, and second = 20 then gives 20 % 8 = 4:
    // bytes 3 to 6.
    const qsizetype start = first % (text.size() + 1);
    const qsizetype length = second % (text.size() - start + 1);

    const QByteArray before = text.left(start);
    const QByteArray selected = text.mid(start, length);
    const QByteArray after = text.mid(start + length);
    QByteArray expected;
    qsizetype caret = 0;
    switch (command.kind) {
    case TagCommand::Kind::WrapSelection:
        expected = before + bytes(command.text) + selected + bytes(command.closing) + after;
        caret = start + qsizetype(command.text.size()) + selected.size();
        break;
    case TagCommand::Kind::InsertTag:
        expected = before + bytes(command.text) + after;
        caret = start + qsizetype(command.text.size());
        break;
    // The empty text and caret 0 set above are already the expected result.
    case TagCommand::Kind::ClearDocument:
        break;
    }
    return {&command, keyOf(command.tag), text, start, length, expected, caret};
}

QByteArray TagCase::describe() const
{
    return "button " + key.toLatin1() + ", selection " + QByteArray::number(selStart) + "+"
        + QByteArray::number(selLength) + " of: " + FuzzCheck::escaped(text);
}
