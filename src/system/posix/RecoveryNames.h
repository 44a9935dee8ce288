#pragma once

#include <QByteArray>
#include <QList>

// The names in the recovery folder. Each run has a name of its own ("run-<boot id>-<pid>-<nonce>",
// no dots), and everything of the run starts with it: "<run>.lock" is its lock, "<run>.<key>.copy"
// the copy of its document key, "<run>.<key>.new-XXXXXX" a copy being written.
namespace RecoveryNames {

inline QByteArray lock(const QByteArray &run)
{
    return run + ".lock";
}

inline QByteArray copy(const QByteArray &run, int key)
{
    return run + '.' + QByteArray::number(key) + ".copy";
}

inline QByteArray runOf(const QByteArray &name)
{
    const qsizetype dot = name.indexOf('.');
    return name.startsWith("run-") && dot > 0 ? name.left(dot) : QByteArray();
}

inline bool isLock(const QByteArray &name)
{
    return !runOf(name).isEmpty() && name == lock(runOf(name));
}

// Whether name is a copy's: "<run>.<key>.copy" with a key of digits.
inline bool isCopy(const QByteArray &name)
{
    const QList<QByteArray> parts = name.split('.');
    bool number = false;
    return parts.size() == 3 && !runOf(name).isEmpty() && parts[2] == "copy" && (parts[1].toInt(&number), number);
}

} // namespace RecoveryNames
