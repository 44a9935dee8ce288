#include "SaveChangesQuestion.h"

#include "Messages.h"
#include "core/ProductNames.h"
#include "core/files/DocumentFiles.h"
#include "core/ports/Document.h"
#include "core/ports/DocumentFrame.h"

SaveChangesQuestion::SaveChangesQuestion(DocumentFrame &frame, MessageBox &messages, DocumentFiles &files)
    : m_frame(frame), m_messages(messages), m_files(files)
{
}

MessageBox::UnsavedChoice SaveChangesQuestion::ask(Document &document)
{
    // The document asked about comes to the front first, so that the question, the frame's title and
    // what a screen reader reads all name it; a Cancel leaves the user there.
    m_frame.activate(document);
    const QString name = document.filePath().isEmpty() ? document.caption() : document.filePath();
    return m_messages.askUnsaved(Messages::saveChanges(name), ProductNames::title);
}

bool SaveChangesQuestion::save(Document &document)
{
    // The Save command writes the active document, which ask() made this one.
    return m_files.saveCommand(document);
}
