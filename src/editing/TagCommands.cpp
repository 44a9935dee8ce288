/*
 * Carries out one table row on a text area: it replaces the selection or the whole text, then
 * gives the area the focus.
 */
#include "TagCommands.h"

#include "TableText.h"
#include "TagTable.h"
#include "platform/TextArea.h"

void TagCommands::InsertTag(TextArea &area, const QByteArray &text)
{
    area.setSelText(text);
    area.giveFocus();
}

void TagCommands::WrapSelection(TextArea &area, const QByteArray &opening, const QByteArray &closing)
{
    const QByteArray selected = area.selText();
    area.setSelText(opening + selected + closing);
    // Relies on setSelText leaving the caret behind the inserted text: wrapping "abc" at offset 0
    // as H1 puts it at 12, and 12 - 5 gives 7, right after the "c".
    area.setSelStart(area.selStart() - closing.size());
    area.giveFocus();
}

void TagCommands::ClearDocument(TextArea &area)
{
    area.setText(QByteArray());
    area.refresh();
    area.giveFocus();
}

void TagCommands::run(TextArea &area, const TagCommand &command)
{
    switch (command.kind) {
    case TagCommand::Kind::InsertTag:
        InsertTag(area, TableText::toBytes(command.text));
        break;
    case TagCommand::Kind::WrapSelection:
        WrapSelection(area, TableText::toBytes(command.text), TableText::toBytes(command.closing));
        break;
    case TagCommand::Kind::ClearDocument:
        ClearDocument(area);
        break;
    }
}
