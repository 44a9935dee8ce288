#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

// Icons and type names for the file dialogs' listings, decided by what the entry is (drive, folder,
// file) and its name alone. Qt's own provider looks into a file whose name does not settle its type,
// on the thread that draws the dialog: a file whose read blocks (/proc/kmsg, a hung network or FUSE
// mount) or crawls would freeze the whole program. This one never opens an entry.
class KindAndNameIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

private:
    enum class Kind { Drive, Folder, File, Other };
    static Kind kindOf(const QFileInfo &info);
    // The type the name's extension gives, by the desktop's file-name patterns; invalid if none.
    QMimeType typeByName(const QFileInfo &info) const;

    QMimeDatabase m_types;
};
