/*
 * Records what one name on disk is, so that two records can be compared. The lstat result decides
 * how far a record goes: a missing name keeps the default values, a link ends with its text, and
 * other names go on to the attribute tools and the bytes.
 */
#include "FileSnapshot.h"

#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

FileSnapshot FileSnapshot::of(const QString &path)
{
    FileSnapshot snapshot;
    struct stat info {};
    // lstat does not follow a link, so a link whose target is missing still counts as existing.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return snapshot;
    snapshot.exists = true;
    snapshot.isLink = S_ISLNK(info.st_mode);
    snapshot.inode = info.st_ino;
    snapshot.links = info.st_nlink;
    // Keeps the permission, set-ID and sticky bits and drops the file type: 0100644 becomes 0644.
    snapshot.mode = info.st_mode & 07777;
    snapshot.owner = info.st_uid;
    snapshot.group = info.st_gid;
    if (snapshot.isLink) {
        char text[4096];
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
        // readlink adds no terminating zero, so the copy is bounded by the length it returned.
        snapshot.linkText = length < 0 ? QByteArray("<unreadable>") : QByteArray(text, qsizetype(length));
        return snapshot;
    }
    snapshot.attributes = toolOutput(QStringLiteral("getfattr"), {QStringLiteral("-d"), QStringLiteral("-m"),
                                                                   QStringLiteral("-"), QStringLiteral("--"), path});
    snapshot.acl = toolOutput(QStringLiteral("getfacl"), {QStringLiteral("--"), path});
    QFile file(path);
    snapshot.bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>");
    return snapshot;
}

QString FileSnapshot::identity() const
{
    if (!exists)
        return QStringLiteral("nothing");
    if (isLink)
        return QStringLiteral("a link to ") + QString::fromLocal8Bit(linkText);
    return QStringLiteral("mode %1, %2:%3").arg(mode, 4, 8, QLatin1Char('0')).arg(owner).arg(group);
}

bool FileSnapshot::sameIdentityAs(const FileSnapshot &other) const
{
    // The link count takes part: a file with two names that is replaced under one of them drops
    // from 2 to 1 and differs here.
    return exists == other.exists && isLink == other.isLink && linkText == other.linkText && links == other.links
        && mode == other.mode && owner == other.owner && group == other.group && attributes == other.attributes
        && acl == other.acl;
}

QString toolOutput(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // waitForFinished is also false when the tool could not be started, so that case gets the same
    // bracketed text.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<%1 did not run: %2>").arg(program, tool.errorString());
    QStringList lines = QString::fromLocal8Bit(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1StringView("# file:")); });
    return lines.join(QLatin1Char('\n')).trimmed();
}
