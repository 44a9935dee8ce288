/*
 * Turns a row of the tag table into an edit of one text area. run picks the edit by the row's kind
 * and passes the row's texts on as bytes; a clear needs neither text.
 */
#include "TagCommands.h"

#include "TagTable.h"
#include "core/commands/TableText.h"
#include "core/ports/TextArea.h"

void TagCommands::insertTag(TextArea &area, const QByteArray &text)
{
    area.setSelText(text);
    area.giveFocus();
}

void TagCommands::wrapSelection(TextArea &area, const QByteArray &opening, const QByteArray &closing)
{
    // Taken first, because setSelText replaces the selection.
    const QByteArray selected = area.selText();
    area.setSelText(opening + selected + closing);
    // For Heading1 this steps back the 5 bytes of the closing tag, so typing goes on inside the
    // heading.
    area.setSelStart(area.selStart() - closing.size());
    area.giveFocus();
}

void TagCommands::clearDocument(TextArea &area)
{
    area.setText(QByteArray());
    area.refresh();
    area.giveFocus();
}

void TagCommands::run(TextArea &area, const TagCommand &command)
{
    switch (command.kind) {
    case TagCommand::Kind::InsertTag:
        insertTag(area, TableText::toBytes(command.text));
        break;
    case TagCommand::Kind::WrapSelection:
        wrapSelection(area, TableText::toBytes(command.text), TableText::toBytes(command.closing));
        break;
    case TagCommand::Kind::ClearDocument:
        clearDocument(area);
        break;
    }
}
