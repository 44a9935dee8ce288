/*
 * Joins fixed places, the caller's folders, mounted volumes and bookmarks into one list, then
 * drops repeated paths. The two parsers take text and not a file name; gather reads both files and
 * hands their text over. A file that can't be read counts as empty, so its places are simply left
 * out.
 */
#include "DialogPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString words(const char *text)
{
    return QCoreApplication::translate("DialogPlaces", text);
}

// The root and a path ending in a slash have no last part, so the whole path becomes the name:
// "/srv/web" gives "web", "/" gives "/".
QString nameOf(const QString &folder)
{
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

// mountinfo writes a space, tab, newline and backslash in a path as octal escapes.
QString unescaped(const QString &field)
{
    QString path;
    for (qsizetype i = 0; i < field.size(); ++i) {
        bool octal = false;
        // "My\040Disk" gives 040 octal, 32, a space. The size test keeps a backslash with fewer
        // than three characters after it as it stands.
        const int code = field.at(i) == QLatin1Char('\\') ? field.mid(i + 1, 3).toInt(&octal, 8) : 0;
        if (octal && field.mid(i + 1, 3).size() == 3) {
            path += QChar(code);
            i += 3;
        } else {
            path += field.at(i);
        }
    }
    return path;
}

bool isNetwork(const QString &type)
{
    static const QStringList network {"nfs",  "nfs4",  "cifs",      "smb3",   "smbfs", "sshfs", "fuse.sshfs",
                                      "afs",  "ceph",  "glusterfs", "davfs",  "fuse.davfs2", "fuse.rclone"};
    return network.contains(type);
}

// Where udisks and the user mount removable media.
bool isRemovableMount(const QString &path)
{
    // The closing slash matters: "/mnt/usb" counts, "/mnt" itself does not.
    for (const char *root : {"/media/", "/run/media/", "/mnt/"}) {
        if (path.startsWith(QLatin1String(root)))
            return true;
    }
    return false;
}

} // namespace

QList<DialogPlaces::Place> DialogPlaces::gather(const QStringList &near)
{
    QList<Place> all {{Place::Kind::Home, words("Home"), QDir::homePath()}, {Place::Kind::Root, words("File System"), QDir::rootPath()}};
    for (const QString &folder : near)
        all << Place {Place::Kind::Near, nameOf(folder), QDir::cleanPath(folder)};
    all << volumes(readAll(QStringLiteral("/proc/self/mountinfo")));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    all << bookmarks(readAll(config + QStringLiteral("/gtk-3.0/bookmarks")));
    QList<Place> places;
    QStringList seen;
    // The first entry for a path wins, so a bookmark of the home folder still shows as Home. Paths
    // are compared as text: a link and its target are two places.
    for (const Place &place : all) {
        if (!seen.contains(place.path)) {
            seen << place.path;
            places << place;
        }
    }
    return places;
}

QList<DialogPlaces::Place> DialogPlaces::bookmarks(const QString &text)
{
    QList<Place> places;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Without a label space is -1, and left(-1) gives the whole line. Spaces inside the
        // address are written %20, so the first real space ends it.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QUrl address(line.left(space), QUrl::StrictMode);
        // Only folders of this machine: a remote address (sftp://, smb://) needs a desktop to open it.
        if (!address.isValid() || !address.isLocalFile())
            continue;
        const QString path = QDir::cleanPath(address.toLocalFile());
        const QString label = space < 0 ? QString() : line.mid(space + 1).trimmed();
        places << Place {Place::Kind::Bookmark, label.isEmpty() ? nameOf(path) : label, path};
    }
    return places;
}

QList<DialogPlaces::Place> DialogPlaces::volumes(const QString &mountInfo)
{
    QList<Place> places;
    for (const QString &line : mountInfo.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "36 35 98:0 /root /mount/point options optional-fields - type source super-options"
        const QStringList fields = line.split(QLatin1Char(' '));
        // The number of optional fields varies, so the type is counted from the dash: in "36 35
        // 98:0 / /media/usb rw - vfat /dev/sdb1 rw" the dash is field 6 and the type field 7.
        const qsizetype dash = fields.indexOf(QStringLiteral("-"));
        if (fields.size() < 5 || dash < 5 || dash + 1 >= fields.size())
            continue;
        // Unescaped only after the split, or a space in the path would cut the field in two.
        const QString path = unescaped(fields.at(4));
        if (isNetwork(fields.at(dash + 1)) || isRemovableMount(path))
            places << Place {Place::Kind::Volume, nameOf(path), path};
    }
    return places;
}

QString DialogPlaces::readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}
