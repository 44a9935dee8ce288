#pragma once

#include "core/ports/ChangesQuestion.h"

class DocumentFiles;
class DocumentFrame;

// The question about changed text as the user sees it: on the document's own window, saved through
// the Save command.
class SaveChangesQuestion : public ChangesQuestion
{
public:
    SaveChangesQuestion(DocumentFrame &frame, MessageBox &messages, DocumentFiles &files);

    MessageBox::UnsavedChoice ask(Document &document) override;
    bool save(Document &document) override;

private:
    DocumentFrame &m_frame;
    MessageBox &m_messages;
    DocumentFiles &m_files;
};
