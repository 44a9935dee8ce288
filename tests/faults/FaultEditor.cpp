/*
 * Drives the editor through its own menu actions, found by object name, and offers helpers for the
 * real files and folders of a test. open() and save() set the fake dialog's answer before they
 * trigger the action, because the dialog asks for it while the action runs.
 */
#include "FaultEditor.h"

#include "desktop/windows/DocumentWindow.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>

// The members passed to fixture are declared before it, so they are built first and destroyed
// after it.
FaultEditor::FaultEditor(FileSystem *files) : fixture(std::nullopt, &settings, files ? files : &localFiles, &localFolders) {}

QAction *FaultEditor::recentItem(int index) const
{
    // The items share one object name, so only the index property tells them apart.
    for (QAction *item : frame.findChildren<QAction *>(QStringLiteral("mnuRecentFile"))) {
        if (item->property("index").toInt() == index)
            return item;
    }
    return nullptr;
}

QList<QAction *> FaultEditor::visibleRecentItems() const
{
    QList<QAction *> shown;
    for (int index = 0; index < RecentFileItems::Count; ++index) {
        if (QAction *item = recentItem(index); item && item->isVisible())
            shown << item;
    }
    return shown;
}

QStringList FaultEditor::shownRecentFiles() const
{
    QStringList paths;
    for (const QAction *item : visibleRecentItems())
        paths << frame.recentItems().itemCaption(item->property("index").toInt());
    return paths;
}

void FaultEditor::open(const QString &path)
{
    fakes.fileDialog.answers = {path};
    DocumentWindow *window = active();
    QAction *item = window ? window->findChild<QAction *>(QStringLiteral("mnuOpen"))
                           : frame.findChild<QAction *>(QStringLiteral("mnuFOpen"));
    if (item)
        item->trigger();
}

void FaultEditor::save(const QString &path)
{
    fakes.fileDialog.answers = {path};
    if (DocumentWindow *window = active()) {
        if (QAction *item = window->findChild<QAction *>(QStringLiteral("mnuSave")))
            item->trigger();
    }
}

// QSettings::setPath() leaves existing QSettings objects as they are, so this has to run before
// the store makes its own.
void useSettingsFolder(const QString &folder)
{
    // On Unix the store's native format is the INI one; both are pointed at the folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString settingsFile(const QString &folder)
{
    return folder + QStringLiteral("/Nimbrel/Nimbrel.conf");
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The folder itself comes first, because the iterator lists only what is inside it and needs
// permission to read and enter it.
void makeRemovable(const QString &folder)
{
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // chmod() follows links, so NoSymLinks keeps it off folders outside this tree.
    QDirIterator folders(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                         QDirIterator::Subdirectories);
    while (folders.hasNext())
        ::chmod(QFile::encodeName(folders.next()).constData(), 0755);
}
