#pragma once

#include <QCoreApplication>
#include <QString>

// The texts that opening a document shows, and the questions a save asks before it would replace work
// the user has not seen; a failed save shows the system's own description.
namespace FileMessages {

inline const QString fileTooLarge = QStringLiteral("The file is too large to open.");
// Followed by the path as the dialog returned it.
inline const QString cannotOpen = QStringLiteral("Can't open file: ");

// The document's own file, changed on disk by another window or program since the document read or
// last wrote it.
inline QString changedOnDisk(const QString &path, bool sinceSaved)
{
    return QStringLiteral("The file \"%1\" has changed on disk since it was %2. Do you want to replace it with this document?")
        .arg(path, sinceSaved ? QStringLiteral("last saved") : QStringLiteral("opened"));
}

// The document's own file, gone from the disk (removed, or renamed away) since then.
inline QString removedFromDisk(const QString &path, bool sinceSaved)
{
    return QStringLiteral("The file \"%1\" has been removed since it was %2. Do you want to save this document there again?")
        .arg(path, sinceSaved ? QStringLiteral("last saved") : QStringLiteral("opened"));
}

// Another file than the document's own: the words of Qt's own Save dialog, so that the question reads
// as Qt's dialogs do, in the user's language once Qt's translations are loaded.
inline QString alreadyExists(const QString &path)
{
    return QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?").arg(path);
}

} // namespace FileMessages
