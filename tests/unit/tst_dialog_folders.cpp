// Where the Open and Save dialogs start: a proposed path's own folder, the last folder chosen from,
// the home folder; never the working folder, which is the program's own.
#include "FakeFolders.h"
#include "core/files/DialogFolders.h"

#include <QDir>
#include <QTest>

class DialogFoldersTest : public QObject
{
    Q_OBJECT

private slots:
    void startFolder_data();
    void startFolder();
    void onlyAChosenFullPathMovesTheLastFolder();
    void placesNearTheDocuments_data();
    void placesNearTheDocuments();
};

namespace {

const QString home = QStringLiteral("/home/ann");

} // namespace

void DialogFoldersTest::startFolder_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("chosenEarlier");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");

    const QStringList both {QStringLiteral("/srv/www"), QStringLiteral("/tmp/pages")};
    QTest::newRow("first dialog, no name") << both << QString() << QString() << home << QString();
    QTest::newRow("first dialog, a bare name") << both << QString() << "Untitled.txt" << home << "Untitled.txt";
    QTest::newRow("a full path in its existing folder")
        << both << "/tmp/pages/old.htm" << "/srv/www/index.htm" << "/srv/www" << "index.htm";
    // The file name survives although its folder does not: index.htm is proposed in the folder
    // chosen earlier, /tmp/pages.
    QTest::newRow("a full path in a folder that is gone, after a choice")
        << both << "/tmp/pages/old.htm" << "/srv/gone/index.htm" << "/tmp/pages" << "index.htm";
    QTest::newRow("a full path in a folder that is gone, first dialog")
        << both << QString() << "/srv/gone/index.htm" << home << "index.htm";
    QTest::newRow("no name after a choice") << both << "/tmp/pages/old.htm" << QString() << "/tmp/pages" << QString();
    // The colon stays part of the name, and a bare name has no folder of its own, so the last
    // choice decides.
    QTest::newRow("a bare name after a choice")
        << both << "/tmp/pages/old.htm" << "Untitled:2" << "/tmp/pages" << "Untitled:2";
    // /tmp/pages is left out of the existing folders, so the remembered choice no longer counts
    // and home takes its place.
    QTest::newRow("the last folder removed since")
        << QStringList {QStringLiteral("/srv/www")} << "/tmp/pages/old.htm" << QString() << home << QString();
    // Brackets, a star and an ampersand must pass through as plain characters, not as a pattern or
    // a shortcut mark.
    QTest::newRow("a path with awkward characters")
        << QStringList {QStringLiteral("/tmp/a [*] b")} << QString() << "/tmp/a [*] b/x&y.htm" << "/tmp/a [*] b"
        << "x&y.htm";
}

void DialogFoldersTest::startFolder()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, chosenEarlier);
    QFETCH(QString, proposed);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    FakeFolders disk(home);
    disk.existing = {existing.begin(), existing.end()};
    // The working folder exists too, so a rule that picked it would not be stopped by a missing
    // folder and is caught by the comparison below.
    disk.existing << home << QDir::currentPath();
    DialogFolders folders(disk);
    // An empty value stands for the first dialog, with nothing chosen before it.
    if (!chosenEarlier.isEmpty())
        folders.noteChosen(chosenEarlier);

    const DialogFolders::Start start = folders.startFor(proposed);
    QCOMPARE(start.folder, folder);
    QCOMPARE(start.name, name);
}

void DialogFoldersTest::onlyAChosenFullPathMovesTheLastFolder()
{
    FakeFolders disk(home);
    disk.existing = {home, QStringLiteral("/srv/www"), QStringLiteral("/tmp/pages")};
    DialogFolders folders(disk);
    folders.noteChosen(QStringLiteral("/srv/www/index.htm"));
    // A bare name says nothing of a folder, so the note must leave /srv/www in place rather than
    // clear it or point at the working folder.
    folders.noteChosen(QStringLiteral("relative.htm"));
    QCOMPARE(folders.startFor(QString()).folder, QStringLiteral("/srv/www"));
    folders.noteChosen(QStringLiteral("/tmp/pages/new.htm"));
    QCOMPARE(folders.startFor(QString()).folder, QStringLiteral("/tmp/pages"));
}

void DialogFoldersTest::placesNearTheDocuments_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QStringList>("places");
    const QStringList recent {QStringLiteral("/srv/www/b.htm"), QStringLiteral("/tmp/pages/c.htm"), QStringLiteral("/srv/www/d.htm")};
    QTest::newRow("nothing open, nothing recent") << QString() << QStringList() << QStringList();
    // /tmp/pages comes from the active document, /srv/www from b.htm; c.htm and d.htm add nothing
    // because their folders are in the list already.
    QTest::newRow("the active document first, each folder once")
        << "/tmp/pages/a.htm" << recent << QStringList {QStringLiteral("/tmp/pages"), QStringLiteral("/srv/www")};
    // A bare name has no folder to offer, so the recent files alone give the order: b.htm, then
    // c.htm.
    QTest::newRow("a document never saved") << "Untitled.txt" << recent
                                            << QStringList {QStringLiteral("/srv/www"), QStringLiteral("/tmp/pages")};
    // Neither /srv/gone nor /old is on the fake disk set up by the test, which leaves the folder
    // of c.htm.
    QTest::newRow("folders that are gone left out")
        << "/srv/gone/a.htm" << QStringList {QStringLiteral("/old/x.htm"), QStringLiteral("/tmp/pages/c.htm")}
        << QStringList {QStringLiteral("/tmp/pages")};
}

void DialogFoldersTest::placesNearTheDocuments()
{
    QFETCH(QString, active);
    QFETCH(QStringList, recent);
    QFETCH(QStringList, places);
    FakeFolders disk(home);
    // The rows' folders are judged against this list; home is on it, and must still not appear
    // among the places unasked.
    disk.existing = {home, QStringLiteral("/srv/www"), QStringLiteral("/tmp/pages")};
    QCOMPARE(DialogFolders(disk).placesNear(active, recent), places);
}

QTEST_GUILESS_MAIN(DialogFoldersTest)
#include "tst_dialog_folders.moc"
