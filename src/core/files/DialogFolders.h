#pragma once

#include <QString>
#include <QStringList>

class Folders;

// Where the Open and Save dialogs start. The working folder is the program's own (/usr/bin once
// installed), so it is never offered: a proposed full path starts in its own folder while that
// exists, anything else in the folder last chosen from in this run, else the user's home folder.
class DialogFolders
{
public:
    struct Start
    {
        QString folder;
        QString name;  // for the name box: a full path's file name, else the proposal as given
    };

    explicit DialogFolders(const Folders &folders) : m_folders(folders) {}

    Start startFor(const QString &proposed) const;
    // The folders a dialog offers among its places besides its own: the active document's, then
    // those of the recent files, newest first; each once, and only while it exists.
    QStringList placesNear(const QString &activeDocumentPath, const QStringList &recentPaths) const;
    // The path the user chose in a dialog; its folder is where the next one starts.
    void noteChosen(const QString &path);

private:
    const Folders &m_folders;
    QString m_lastFolder;
};
