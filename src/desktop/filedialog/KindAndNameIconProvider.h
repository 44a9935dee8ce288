#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <optional>

// Icons and type names for the file dialogs' listings, decided by what the entry is (drive, folder,
// file) and its name alone. Qt's own provider looks into a file whose name does not settle its type:
// a file whose read blocks (/proc/kmsg, a hung network or FUSE mount) or crawls would freeze the
// listing. This one never opens an entry.
// Types may be asked from any thread; icons only from the thread that draws them.
class KindAndNameIconProvider : public QFileIconProvider
{
public:
    KindAndNameIconProvider();

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

    // A file's type and icon by its name alone, for a listing that knows what its entries are.
    QString fileType(const QString &name) const;
    QIcon fileIcon(const QString &name) const;

    // Every file-name pattern in the type database's folders (each folder's "mime"), as listed in the
    // globs2 file that update-mime-database writes beside the folder's cache; nothing when a folder
    // that holds a database lacks that file.
    static std::optional<QStringList> patternsListedIn(const QStringList &mimeFolders);

private:
    enum class Kind { Drive, Folder, File, Other };
    // What the patterns make of a name: its type's words, and the theme's names for its icon (none
    // for a file of no known type).
    struct Look
    {
        QString type;
        QString iconName;
        QString genericIconName;
    };

    static Kind kindOf(const QFileInfo &info);
    // How a file looks by the type its name gives under the desktop's file-name patterns, or the plain file
    // look when no pattern matches.
    Look fileLook(const QString &name) const;
    Look typedLook(const QString &name) const;

    // The name as far as the patterns can tell names apart, or nothing when they might tell it
    // from every other: page-00017.htm and page-20000.htm have one type, whatever the patterns.
    std::optional<QString> shapeOf(const QString &name) const;

    // What the patterns can tell from the digits before a name's first dot.
    struct NumberedPatterns
    {
        bool digitsCount = false;  // some pattern tells every run of digits apart
        QStringList endings;       // a name ending as one of these may be told apart by its digits
    };
    static NumberedPatterns numberedPatterns(const QStringList &patterns);
    static NumberedPatterns numberedPatternsOfDatabase();

    QMimeDatabase m_types;
    const NumberedPatterns m_numbered;
    mutable QMutex m_lock;
    // One look per type: a folder of thousands of pages asks for the same icon thousands of times.
    mutable QHash<QString, Look> m_looks;
    // One icon per pair of icon names, for the same reason; made from the theme on the drawing thread.
    mutable QHash<QString, QIcon> m_icons;
    // One look per shape of name: a listing asks for every entry of a folder at once, and a pattern
    // match costs microseconds.
    mutable QHash<QString, Look> m_shapes;
    // Qt's listing (the print dialog's) asks for an entry's icon and then its type: the second answer
    // needs no look-up.
    mutable QString m_lastName;
    mutable Look m_lastLook;
};
