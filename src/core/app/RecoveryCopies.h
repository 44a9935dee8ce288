#pragma once

#include "core/ports/RecoveryStore.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class Document;
class MessageBox;

// Keeps a private copy of each changed document in the recovery store while its changes are unsaved:
// the whole text at its first change and now and then, each change between, and the copy dropped
// once the document holds no changes of its own.
class RecoveryCopies
{
public:
    // Changes since the last whole text beyond this many bytes (or the text's size, if smaller)
    // bring a new whole text, so that a copy's journal stays short.
    static constexpr qsizetype JournalLimit = 1024 * 1024;

    RecoveryCopies(RecoveryStore &store, MessageBox &messages);

    // The user's change, once the document's text holds it.
    void edited(Document &document, const RecoveryStore::Edit &edit);
    // The document's whole text becomes its copy as it stands now (a recovered text, say).
    void keepWhole(Document &document);
    // The document holds no changes of its own any more: saved, discarded, closed, back to saved.
    void drop(const Document &document);
    // Copies that an earlier run left go, through this run's place in the store.
    void discardLeft(const QStringList &ids);
    // A normal end of the run: no copy is left.
    void close();

    static RecoveryStore::Label labelOf(const Document &document);

private:
    struct Copy
    {
        int key = 0;
        qsizetype size = 0;        // of the text, as the changes left it
        qsizetype sinceText = 0;   // bytes the changes since the last whole text moved
    };

    // Opens the store at the first copy; false when it keeps none.
    bool ready();
    void keepText(Document &document, Copy &copy);
    void tellFailure();
    void tell(const QString &reason);

    RecoveryStore &m_store;
    MessageBox &m_messages;
    QHash<const Document *, Copy> m_copies;
    int m_nextKey = 1;
    enum class State { Closed, Open, Refused } m_state = State::Closed;
    bool m_told = false;
};
