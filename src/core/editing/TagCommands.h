#pragma once

#include <QByteArray>

class TextArea;
struct TagCommand;

// The commands that the tag buttons run on one document's text area.
// Each ends with the keyboard focus in the text area.
namespace TagCommands {

void insertTag(TextArea &area, const QByteArray &text);
void wrapSelection(TextArea &area, const QByteArray &opening, const QByteArray &closing);
void clearDocument(TextArea &area);

// Runs one row of the tag table.
void run(TextArea &area, const TagCommand &command);

} // namespace TagCommands
