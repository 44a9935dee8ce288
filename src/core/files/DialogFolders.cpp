/*
 * Picks the folder and name a file dialog starts with, and the extra places it offers. noteChosen
 * feeds later calls of startFor through the remembered folder, which lasts as long as this object.
 */
#include "DialogFolders.h"

#include "core/ports/Folders.h"

#include <QFileInfo>

DialogFolders::Start DialogFolders::startFor(const QString &proposed) const
{
    const QFileInfo named(proposed);
    const bool fullPath = !proposed.isEmpty() && named.isAbsolute();
    if (fullPath && m_folders.exists(named.absolutePath()))
        return {named.absolutePath(), named.fileName()};
    // If its folder is gone, /old/a.txt is cut to a.txt, while a relative proposal stays whole.
    const QString name = fullPath ? named.fileName() : proposed;
    // The last folder can vanish between two dialogs.
    if (!m_lastFolder.isEmpty() && m_folders.exists(m_lastFolder))
        return {m_lastFolder, name};
    return {m_folders.home(), name};
}

void DialogFolders::noteChosen(const QString &path)
{
    const QFileInfo chosen(path);
    // A relative path leaves the remembered folder as it was.
    if (chosen.isAbsolute())
        m_lastFolder = chosen.absolutePath();
}

QStringList DialogFolders::placesNear(const QString &activeDocumentPath, const QStringList &recentPaths) const
{
    QStringList places;
    for (const QString &path : QStringList {activeDocumentPath} + recentPaths) {
        const QFileInfo file(path);
        // A bare name (a document never saved) has no folder of its own.
        if (path.isEmpty() || !file.isAbsolute())
            continue;
        const QString folder = file.absolutePath();
        // A repeated folder keeps its first position, so the active document's folder stays ahead.
        if (!places.contains(folder) && m_folders.exists(folder))
            places << folder;
    }
    return places;
}
