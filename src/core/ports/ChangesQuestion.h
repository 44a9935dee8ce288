#pragma once

#include "MessageBox.h"

class Document;

// The question put before a changed document's text would be lost, and the save it offers.
class ChangesQuestion
{
public:
    virtual ~ChangesQuestion() = default;

    // Brings the document to the front and asks whether to save its changes first.
    virtual MessageBox::UnsavedChoice ask(Document &document) = 0;
    // Saves it as the Save command does, its dialog included; false when nothing was written.
    virtual bool save(Document &document) = 0;
};
