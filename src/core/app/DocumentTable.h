#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

class Document;

// The document windows of one run by slot number. Slots start at 1, only grow and are never reused:
// a closed window keeps its slot, so an untitled number is unique within the run.
class DocumentTable
{
public:
    // Slot numbers are 16-bit, so a run hands out at most this many.
    static constexpr int MaxSlots = 32767;

    // Appends a slot and returns its number, or nothing once every slot number is taken.
    std::optional<qint16> newDocumentSlot();
    void setDocument(qint16 slot, Document *document);
    // The document of a slot, or null when it was closed (or the slot does not exist).
    Document *document(qint16 slot) const;
    // The window of a slot has gone; the slot stays taken.
    void forget(const Document *document);

    int slotCount() const { return int(m_documents.size()); }
    QList<Document *> openDocuments() const;

private:
    QList<Document *> m_documents;
};
