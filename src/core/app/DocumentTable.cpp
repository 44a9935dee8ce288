/*
 * Keeps slot n at index n - 1 of a list. A null entry is a slot whose window is not set yet or has
 * gone, so closing one never renumbers the others.
 */
#include "DocumentTable.h"

std::optional<qint16> DocumentTable::newDocumentSlot()
{
    if (m_documents.size() >= MaxSlots)
        return std::nullopt;
    m_documents.append(nullptr);
    // The size after appending is the new number: 1 for the first slot.
    return qint16(m_documents.size());
}

void DocumentTable::setDocument(qint16 slot, Document *document)
{
    if (slot >= 1 && slot <= m_documents.size())
        m_documents[slot - 1] = document;
}

Document *DocumentTable::document(qint16 slot) const
{
    if (slot < 1 || slot > m_documents.size())
        return nullptr;
    return m_documents[slot - 1];
}

void DocumentTable::forget(const Document *document)
{
    for (Document *&d : m_documents) {
        if (d == document)
            d = nullptr;
    }
}

QList<Document *> DocumentTable::openDocuments() const
{
    QList<Document *> open;
    for (Document *d : m_documents) {
        if (d)
            open.append(d);
    }
    return open;
}
