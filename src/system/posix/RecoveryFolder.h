#pragma once

#include "FileDescriptor.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The private folder that holds the recovery copies, always reached by its descriptor, so that no
// name in it is looked up through a link. It and the folder above it are the user's own, 0700.
class RecoveryFolder
{
public:
    // Opens path, making it and the folder above it (0700) where missing when create is set.
    // folder() is then open, or reason() says why the folder is not safe or cannot be reached.
    RecoveryFolder(const QByteArray &path, bool create);

    int folder() const { return m_folder.get(); }
    bool isOpen() const { return m_folder.isOpen(); }
    QString reason() const { return m_reason; }

    // The names in the open folder, without "." and "..", in order.
    static QList<QByteArray> names(int folder);
    // Whether the open file fd is a regular file of this user's that only this user may read or
    // write and that has one name; info its stat.
    static bool isPrivateFile(int fd, struct stat &info);

private:
    static void makeFolders(const QByteArray &path);
    FileDescriptor openStep(int parent, const QByteArray &name, const QByteArray &path, bool create);
    bool refuses(const FileDescriptor &step, const QByteArray &path);

    FileDescriptor m_folder;
    QString m_reason;
};
