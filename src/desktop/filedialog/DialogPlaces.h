#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The places the Open and Save dialogs offer: the home folder, the file system's root, the
// folders the program names (the active document's, the recent files'), the mounted removable and
// network volumes and the desktop's bookmarks (GTK's file, which KDE keeps too, read only).
// Nothing is looked at on disk: a dead network mount cannot hold the dialog up.
class DialogPlaces
{
public:
    struct Place
    {
        enum class Kind { Home, Root, Near, Volume, Bookmark };
        Kind kind;
        QString name;  // as the list shows it
        QString path;
    };

    // Each folder once, in the order above.
    static QList<Place> gather(const QStringList &near);
    // The bookmarks of a GTK bookmarks file: a file:// address per line, then perhaps a label.
    static QList<Place> bookmarks(const QString &text);
    // The removable and network volumes of a /proc/self/mountinfo text.
    static QList<Place> volumes(const QString &mountInfo);

private:
    static QString readAll(const QString &path);
};
