/*
 * Stands in for a recovery store without touching a disk: each call but takeFailure() logs itself
 * in calls, and the answers come from members that a test fills beforehand.
 */
#include "FakeRecoveryStore.h"

QString FakeRecoveryStore::open()
{
    calls << QStringLiteral("open");
    return refusal;
}

void FakeRecoveryStore::keepText(int key, const Label &label, const QByteArray &text)
{
    calls << QStringLiteral("text %1").arg(key);
    copies[key] = text;
    labels[key] = label;
}

void FakeRecoveryStore::keepEdits(int key, const Label &label, const QList<Edit> &edits)
{
    calls << QStringLiteral("edits %1").arg(key);
    QByteArray &copy = copies[key];
    // Edits apply in list order, so each position counts in the text that the earlier edits left.
    // A key not kept before starts from empty bytes.
    for (const Edit &edit : edits)
        copy.replace(edit.position, edit.removed, edit.inserted);
    labels[key] = label;
}

void FakeRecoveryStore::drop(int key)
{
    calls << QStringLiteral("drop %1").arg(key);
    copies.remove(key);
    labels.remove(key);
}

void FakeRecoveryStore::close()
{
    calls << QStringLiteral("close");
    copies.clear();
    labels.clear();
}

QString FakeRecoveryStore::takeFailure()
{
    return failures.isEmpty() ? QString() : failures.takeFirst();
}

QList<RecoveryStore::Found> FakeRecoveryStore::leftBehind()
{
    calls << QStringLiteral("left behind");
    return found;
}

void FakeRecoveryStore::discard(const QStringList &ids)
{
    calls << QStringLiteral("discard ") + ids.join(QLatin1Char(' '));
    for (const QString &id : ids) {
        // Backwards, so that removeAt() shifts no entry still to be checked.
        for (qsizetype i = found.size() - 1; i >= 0; --i) {
            if (found[i].id == id)
                found.removeAt(i);
        }
    }
}
