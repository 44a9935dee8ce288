/*
 * Ties a small tmpfs to the life of an object: the constructor mounts it or keeps the reason why
 * not, and the destructor unmounts only what was mounted.
 */
#include "SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(const QString &where) : m_where(QFile::encodeName(where))
{
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a tmpfs needs root, and this test runs as uid %1").arg(::geteuid());
        return;
    }
    if (::mount("tmpfs", m_where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
        m_why = QStringLiteral("mount -t tmpfs -o size=64k failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // A plain unmount fails while a file there is open; detaching still frees the folder.
    if (m_mounted && ::umount2(m_where.constData(), 0) != 0)
        ::umount2(m_where.constData(), MNT_DETACH);
}

qint64 SmallDisk::fillLeaving(const QString &path, qint64 leave) const
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return -1;
    const QByteArray block(4096, 'f');
    // Unbuffered, so a short or failed write shows at once that the disk is full.
    while (filler.write(block) == block.size()) {
    }
    const qint64 full = filler.size();
    filler.resize(qMax<qint64>(0, full - leave));
    return full;
}
