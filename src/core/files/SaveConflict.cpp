#include "SaveConflict.h"

#include "FileMessages.h"
#include "core/ports/Document.h"

#include <QDir>

SaveConflict SaveConflict::find(const Document &document, const QString &path, const FileSystem::Presence &now)
{
    const std::optional<Document::FileSeen> seen = document.fileSeen();
    return SaveConflict(kindOf(document, path, now), path, seen && seen->bySave);
}

SaveConflict::Kind SaveConflict::kindOf(const Document &document, const QString &path, const FileSystem::Presence &now)
{
    const std::optional<Document::FileSeen> seen = document.fileSeen();
    const bool ownPath = seen && QDir::cleanPath(document.filePath()) == QDir::cleanPath(path);
    switch (now.kind) {
    case FileSystem::Presence::Kind::Nothing:
        return ownPath ? Kind::Removed : Kind::None;
    // A folder, a FIFO or a name the system will not look up: the save itself says what is wrong.
    case FileSystem::Presence::Kind::Other:
        return Kind::None;
    case FileSystem::Presence::Kind::File:
        break;
    }
    // The same file by another name (a link, a hard link) is still the document's own.
    if (seen && now.stamp.isSameFile(seen->stamp))
        return now.stamp == seen->stamp ? Kind::None : Kind::ChangedOnDisk;
    // Another file under the document's own name: replaced by a rename, another window's save among them.
    return ownPath ? Kind::ChangedOnDisk : Kind::OtherFileExists;
}

QString SaveConflict::question() const
{
    switch (m_kind) {
    case Kind::None:
        break;
    case Kind::ChangedOnDisk:
        return FileMessages::changedOnDisk(m_path, m_sinceSaved);
    case Kind::Removed:
        return FileMessages::removedFromDisk(m_path, m_sinceSaved);
    case Kind::OtherFileExists:
        return FileMessages::alreadyExists(m_path);
    }
    return QString();
}

MessageBox::GoOnButton SaveConflict::goOnButton() const
{
    return m_kind == Kind::Removed ? MessageBox::GoOnButton::Save : MessageBox::GoOnButton::Replace;
}
