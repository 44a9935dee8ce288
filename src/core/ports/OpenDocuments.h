#pragma once

#include <QList>

class Document;

// The document windows open now, as the end of a run asks about them.
class OpenDocuments
{
public:
    virtual ~OpenDocuments() = default;

    // In slot order; a closed window is not among them.
    virtual QList<Document *> openDocuments() const = 0;
};
