#pragma once

#include "EditorFixture.h"
#include "system/posix/LocalFileSystem.h"
#include "system/posix/LocalFolders.h"
#include "desktop/adapters/QtSettingsStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class DocumentWindow;
class QAction;

// The editor as main() wires it, on real files: the real frame, document windows and text areas,
// the real file layer (or a test's decorator of it) and the real settings store, with fakes only
// for the dialogs, message boxes, pointer, printer and process.
class FaultEditor
{
public:
    explicit FaultEditor(FileSystem *files = nullptr);

    // Runs the program's start-up and waits until the frame is shown and a document is active.
    bool start() { return fixture.start(); }

    QList<DocumentWindow *> documents() const { return fixture.documents(); }
    DocumentWindow *active() const { return fixture.active(); }
    // The frame's recent-file item with that index (0 to 4).
    QAction *recentItem(int index) const;
    QList<QAction *> visibleRecentItems() const;
    // The paths of the visible recent-file items, in menu order.
    QStringList shownRecentFiles() const;

    // File > Open of the active window (the frame's own while none is open), the dialog answering path.
    void open(const QString &path);
    // File > Save of the active window, the dialog answering path.
    void save(const QString &path);
    // File > New of the frame.
    void fileNew() { fixture.fileNew(); }

    LocalFileSystem localFiles;
    LocalFolders localFolders;
    QtSettingsStore settings;
    // The wiring of the window tests, with lock keys that cannot be read (as offscreen).
    EditorFixture fixture;
    FakePlatform &fakes = fixture.fakes;
    MainWindow &frame = fixture.frame;
    Program &program = fixture.program;
};

// Points the settings store of this process at a folder of the test's own: $folder/Nimbrel/Nimbrel.conf.
void useSettingsFolder(const QString &folder);
QString settingsFile(const QString &folder);

QByteArray fileBytes(const QString &path);
bool writeBytes(const QString &path, const QByteArray &bytes);
// Every entry of a folder, hidden ones too, sorted.
QStringList folderEntries(const QString &folder);
// Gives every folder under folder back its write permission, so a case that failed halfway is removable.
void makeRemovable(const QString &folder);
