#pragma once

#include "core/ports/FileSystem.h"
#include "core/ports/MessageBox.h"

#include <QString>

class Document;

// What stands at the path a document is about to be written to, held against what the document last
// read or wrote there, so that a save never replaces work the user has not seen without asking. Only
// what the system says of the files is compared (which file, its size and times), never the clock.
class SaveConflict
{
public:
    enum class Kind {
        None,             // a new name, or the document's own file as it left it
        ChangedOnDisk,    // its own file, written, touched or replaced since
        Removed,          // its own file, gone since
        OtherFileExists,  // a file the document never held
    };

    static SaveConflict find(const Document &document, const QString &path, const FileSystem::Presence &now);

    Kind kind() const { return m_kind; }
    // The question to ask before the save goes on, naming the path as the user chose it.
    QString question() const;
    MessageBox::GoOnButton goOnButton() const;

private:
    SaveConflict(Kind kind, const QString &path, bool sinceSaved) : m_kind(kind), m_path(path), m_sinceSaved(sinceSaved) {}
    static Kind kindOf(const Document &document, const QString &path, const FileSystem::Presence &now);

    Kind m_kind;
    QString m_path;
    bool m_sinceSaved;
};
