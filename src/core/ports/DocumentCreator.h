#pragma once

class Document;

// Makes new document windows: a slot, the window with the skeleton, and the document start.
class DocumentCreator
{
public:
    virtual ~DocumentCreator() = default;
    // Null when no slot is left; the user has been told.
    virtual Document *createDocumentWindow() = 0;
};
