#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Private copies of changed documents, kept until each is saved or dropped, so that a run that dies
// without asking loses nothing and the next run can offer the text back. Every call returns at once
// and takes effect in the order made; the writing happens elsewhere and reaches the disk within two
// seconds of the last change.
class RecoveryStore
{
public:
    // What a copy says of its document besides the text.
    struct Label
    {
        QString filePath;  // where it was read from or saved to, as the dialog gave it; empty if never
        QString caption;
        bool modified = true;
    };
    // One change of a document's text: `removed` bytes at `position` replaced by `inserted`.
    struct Edit
    {
        qsizetype position = 0;
        qsizetype removed = 0;
        QByteArray inserted;
    };
    // A copy left by a run that is no longer running, sound and the user's own.
    struct Found
    {
        QString id;
        Label label;
        QByteArray text;
    };

    virtual ~RecoveryStore() = default;

    // Takes this run's place for copies. Empty when copies can be kept, else the reason they cannot
    // (the folder is unsafe or cannot be written); the store then keeps nothing.
    virtual QString open() = 0;

    // Document `key`'s copy becomes this whole text and label.
    virtual void keepText(int key, const Label &label, const QByteArray &text) = 0;
    // Edits made since the copy's last text or edits, in order, and the label as it stands after them.
    virtual void keepEdits(int key, const Label &label, const QList<Edit> &edits) = 0;
    // The document was saved, its changes discarded, or its window closed: its copy goes.
    virtual void drop(int key) = 0;
    // A normal end: every copy of this run goes, and nothing is left of the run.
    virtual void close() = 0;
    // The first failure to write since open() (the system's description), once; then empty.
    virtual QString takeFailure() = 0;

    // Copies of runs that are gone. A copy that is damaged, truncated, too large, not the user's own
    // or reached through a link is not listed and is left as it is.
    virtual QList<Found> leftBehind() = 0;
    // Those copies go, after everything asked before this call has been written.
    virtual void discard(const QStringList &ids) = 0;
};
