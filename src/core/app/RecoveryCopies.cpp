/*
 * Mirrors unsaved documents into the recovery store, which is opened on first use. A change
 * arrives through edited(), which passes it on as a journal entry or replaces the copy with the
 * whole text; keepWhole() does the latter every time. A hash from document to key, size and
 * journal length links the calls, until drop() or close() removes the entries. Store failures are
 * collected after a write, and the user is told at most once.
 */
#include "RecoveryCopies.h"

#include "Messages.h"
#include "core/ProductNames.h"
#include "core/ports/Document.h"
#include "core/ports/MessageBox.h"
#include "core/ports/TextArea.h"

#include <algorithm>

RecoveryCopies::RecoveryCopies(RecoveryStore &store, MessageBox &messages) : m_store(store), m_messages(messages) {}

RecoveryStore::Label RecoveryCopies::labelOf(const Document &document)
{
    return {document.filePath(), document.caption(), true};
}

bool RecoveryCopies::ready()
{
    // A refusal is remembered as Refused, so the store is opened at most once and later edits
    // return early.
    if (m_state == State::Closed) {
        const QString refused = m_store.open();
        m_state = refused.isEmpty() ? State::Open : State::Refused;
        if (!refused.isEmpty())
            tell(refused);
    }
    return m_state == State::Open;
}

void RecoveryCopies::edited(Document &document, const RecoveryStore::Edit &edit)
{
    if (!ready())
        return;
    auto found = m_copies.find(&document);
    if (found == m_copies.end()) {
        // The first change: the text, which holds it already, is the copy.
        found = m_copies.insert(&document, Copy {m_nextKey++});
        keepText(document, *found);
        return;
    }
    Copy &copy = *found;
    // Removed and inserted bytes both count towards sinceText: with size 100 and sinceText 90,
    // replacing 10 bytes by 5 gives size 95 and sinceText 105, so the whole text is written again.
    copy.size += edit.inserted.size() - edit.removed;
    copy.sinceText += edit.removed + edit.inserted.size();
    if (copy.sinceText > std::min(copy.size, JournalLimit))
        keepText(document, copy);
    else
        m_store.keepEdits(copy.key, labelOf(document), {edit});
    tellFailure();
}

void RecoveryCopies::keepWhole(Document &document)
{
    if (!ready())
        return;
    auto found = m_copies.find(&document);
    if (found == m_copies.end())
        found = m_copies.insert(&document, Copy {m_nextKey++});
    keepText(document, *found);
}

void RecoveryCopies::keepText(Document &document, Copy &copy)
{
    const QByteArray text = document.textArea().text();
    copy.size = text.size();
    copy.sinceText = 0;
    m_store.keepText(copy.key, labelOf(document), text);
    tellFailure();
}

void RecoveryCopies::drop(const Document &document)
{
    const auto found = m_copies.constFind(&document);
    if (found == m_copies.cend())
        return;
    // The key is read before erase() invalidates the iterator.
    m_store.drop(found->key);
    m_copies.erase(found);
    tellFailure();
}

void RecoveryCopies::discardLeft(const QStringList &ids)
{
    if (ready())
        m_store.discard(ids);
}

void RecoveryCopies::close()
{
    m_copies.clear();
    m_store.close();
}

void RecoveryCopies::tellFailure()
{
    const QString failure = m_store.takeFailure();
    if (!failure.isEmpty())
        tell(failure);
}

void RecoveryCopies::tell(const QString &reason)
{
    // Once a run: the user knows, and typing goes on undisturbed.
    if (std::exchange(m_told, true))
        return;
    m_messages.showLater(Messages::noRecoveryCopies(reason), MessageBox::Icon::Exclamation, ProductNames::title);
}
