#pragma once

#include "DialogFolders.h"
#include "core/ports/Platform.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Document;
class DocumentCreator;
class RecentFiles;

// Opening, saving and printing documents.
class DocumentFiles
{
public:
    // The Open command refuses files larger than this; reading a listed file again does not.
    static constexpr qint64 OpenLimit = 65000;

    DocumentFiles(const Platform &platform, DocumentCreator &creator, RecentFiles &recent);

    void openDocumentCommand();
    // Files dropped on a document, each opened in turn as Open opens the file it is given.
    void openDropped(const QStringList &paths);
    // Reads the file whole into a new document window; false (after telling the user) when it cannot.
    bool loadDocument(const QString &path);
    void reopenRecent(int index);

    // The Save command of a document window; true when the document was written. A name whose file
    // the document never held is asked about first, and so is its own file if it changed on disk.
    bool saveCommand(Document &document);
    // The name the Save dialog proposes for a document.
    static QString proposedName(const Document &document);
    // The path chosen in the Save dialog, or empty text when it was cancelled.
    QString askSaveName(const QString &proposed);
    // Writes the active document's text and a final CR LF; true when it was written.
    bool writeDocument(const QString &path, Document &fallback);

    void printCommand(Document &document);

    // Told of each document a save wrote, once the write succeeded.
    void whenSaved(std::function<void(Document &)> saved) { m_saved = std::move(saved); }

private:
    // What Open does with the path its dialog gave: the size limit, the load, the recent list.
    void openChosen(const QString &path);
    enum class Answer { GoOn, AnotherName, Stop };
    // What the user says before the document is written to path; nothing is asked where nothing
    // stands in the way.
    Answer confirmTarget(Document &document, const QString &path);
    // The document that a save writes: the active one.
    Document &savedDocument(Document &fallback) const;
    // The Open or Save dialog, opened where the folder rule says; the chosen path, if any.
    std::optional<QString> askPath(bool save, const QString &proposed);

    Platform m_platform;
    DialogFolders m_dialogFolders;
    DocumentCreator &m_creator;
    RecentFiles &m_recent;
    std::function<void(Document &)> m_saved;
};
