/*
 * Checks which folders the file dialogs offer as places and how a dialog moves between folders.
 * Before each test, init builds a temporary home with a bookmarks file and points HOME and
 * XDG_CONFIG_HOME at it; cleanup writes the old values back. The parsing tests hand text straight
 * to DialogPlaces and compare "name=path" strings, while the dialog tests show a FileChooser on
 * the same home and find its widgets by object name. The environment is shared by the whole
 * process, so places have to be gathered after init to come from the test's home.
 */
#include "core/commands/ObjectNames.h"
#include "desktop/filedialog/DialogPlaces.h"
#include "desktop/filedialog/FileChooser.h"
#include "desktop/filedialog/FolderListing.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

Q_DECLARE_METATYPE(QList<DialogPlaces::Place>)

// The Open and Save dialogs' places, in a home folder of the test's own with a bookmarks file, and
// Back and Forward through the folders one dialog showed.
class PlacesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void gathersThePlacesInOrder();
    void readsBookmarks_data();
    void readsBookmarks();
    void offersRemovableAndNetworkVolumes_data();
    void offersRemovableAndNetworkVolumes();
    void dialogListsThePlaces();
    void clickingAPlaceListsIt();
    void lookInBoxListsThePlaces();
    void backAndForwardGoThroughTheFoldersShown();

private:
    // Cleaned, because the results are compared as plain strings with the paths the dialog
    // reports.
    QString path(const QString &relative) const { return QDir::cleanPath(m_home->path() + QLatin1Char('/') + relative); }
    std::unique_ptr<FileChooser> shownDialog();
    static QStringList placesListed(const FileChooser &dialog);
    static void waitForListing(FileChooser &dialog, const QString &folder);

    // Made anew for each test; destroying it removes the folder and what is in it from the disk.
    std::unique_ptr<QTemporaryDir> m_home;
    // Read by init before it overwrites the variables and written back by cleanup.
    QByteArray m_oldHome, m_oldConfig;
};

namespace {

// Flattens each place to "name=path", so one comparison covers names, paths and order, and a
// failure prints readable text.
QStringList names(const QList<DialogPlaces::Place> &places)
{
    QStringList all;
    for (const DialogPlaces::Place &place : places)
        all << place.name + QLatin1Char('=') + place.path;
    return all;
}

// Replaces the whole content of the file. Its folder must exist already, as QFile creates the file
// but not the path to it.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

void PlacesTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_oldHome = qgetenv("HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(m_home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral(".config"))));
    // mkpath makes the parents too, so "site one/pages" creates both folders. The space in "site
    // one" is there to need escaping in the bookmark's address.
    for (const char *folder : {".config/gtk-3.0", "site one/pages", "work", "docs", "recent"})
        QVERIFY(QDir().mkpath(path(QLatin1String(folder))));
    // These two folders get a file each because waitForListing needs at least one row; docs and
    // recent stay empty.
    write(path(QStringLiteral("work/a.htm")), "<P>a</P>");
    write(path(QStringLiteral("site one/b.htm")), "<P>b</P>");
    const QByteArray home = QUrl::fromLocalFile(m_home->path()).toEncoded();
    // One bookmark a line: the address, then optionally a space and a label. The first has a
    // label, the second has to take its name from the folder, and the third is remote and must not
    // be offered.
    write(path(QStringLiteral(".config/gtk-3.0/bookmarks")),
          home + "/site%20one Site\n" + home + "/work\nsftp://example.net/srv Remote\n");
}

void PlacesTest::cleanup()
{
    qputenv("HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    m_home.reset();
}

// Shows the dialog without a modal loop, so the test keeps control. The dialog starts in docs,
// which is therefore the first folder in its history.
std::unique_ptr<FileChooser> PlacesTest::shownDialog()
{
    auto dialog = std::make_unique<FileChooser>(nullptr, FileChooser::Mode::Open,
                                                FileChooser::FileType {QStringLiteral("html Files (*.htm)"), {QStringLiteral("*.htm")}, QStringLiteral("htm")});
    dialog->offerPlaces({path(QStringLiteral("docs")), path(QStringLiteral("recent"))});
    dialog->setFolder(path(QStringLiteral("docs")));
    dialog->show();
    return dialog;
}

// Reads the sidebar's rows in the form names() gives, with the path taken from Qt::UserRole.
// Without a sidebar the result is empty, so the caller's comparison fails instead of crashing.
QStringList PlacesTest::placesListed(const FileChooser &dialog)
{
    const auto *list = dialog.findChild<QListWidget *>(ObjectNames::sidebar);
    QStringList all;
    for (int row = 0; list && row < list->count(); ++row)
        all << list->item(row)->text() + QLatin1Char('=') + list->item(row)->data(Qt::UserRole).toString();
    return all;
}

// Polls while events are processed, since the rows may come after the folder has changed. The
// folder must not be empty, or the wait runs out. The dialogs start in docs, which is empty, so a
// row can only belong to the new folder.
void PlacesTest::waitForListing(FileChooser &dialog, const QString &folder)
{
    QTRY_COMPARE(dialog.folder(), folder);
    QTRY_VERIFY(dialog.listing().rowCount() > 0);
}

void PlacesTest::gathersThePlacesInOrder()
{
    // The home folder is passed as a named folder as well, to see that it isn't listed a second
    // time.
    const QList<DialogPlaces::Place> places = DialogPlaces::gather({path(QStringLiteral("docs")), m_home->path()});
    // The home folder is offered once, as Home; the machine's own volumes may follow the named folders.
    const QStringList all = names(places);
    QCOMPARE(all.mid(0, 3), (QStringList {"Home=" + m_home->path(), QStringLiteral("File System=/"), "docs=" + path("docs")}));
    // Bookmarks come last, so they are counted from the end, past however many volumes the machine
    // has. The remote bookmark is the last in the file and would show up here if it were let
    // through.
    QCOMPARE(all.mid(all.size() - 2),
             (QStringList {"Site=" + path(QStringLiteral("site one")), "work=" + path(QStringLiteral("work"))}));
    QCOMPARE(all.count("Home=" + m_home->path()), 1);
}

void PlacesTest::readsBookmarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("places");
    QTest::newRow("with a label") << "file:///srv/www My site\n" << QStringList {"My site=/srv/www"};
    // Without a label the last part of the path is the name: /srv/www gives "www".
    QTest::newRow("without a label") << "file:///srv/www\n" << QStringList {"www=/srv/www"};
    // The escape is decoded both in the path and in the name taken from it.
    QTest::newRow("an escaped space") << "file:///srv/a%20b\n" << QStringList {"a b=/srv/a b"};
    // The address ends at the first space; the rest is the label, trimmed at both ends but keeping
    // the space between its words.
    QTest::newRow("a label with spaces") << "file:///srv/www  two words \n" << QStringList {"two words=/srv/www"};
    // Of the four lines, the remote one, the blank one and the one without an address give nothing
    // and don't stop the reading; the last still gives its place.
    QTest::newRow("remote and broken lines skipped")
        << "sftp://host/srv Remote\n\nnot an address\nfile:///tmp\n" << QStringList {"tmp=/tmp"};
}

void PlacesTest::readsBookmarks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, places);
    QCOMPARE(names(DialogPlaces::bookmarks(text)), places);
}

// The lines have the form of Linux's mountinfo: the mount point is the fifth field, and the file
// system's type is the first one after the lone dash.
void PlacesTest::offersRemovableAndNetworkVolumes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("places");
    QTest::newRow("the root file system") << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw" << QStringList();
    QTest::newRow("the kernel's") << "23 22 0:5 / /proc rw shared:2 - proc proc rw" << QStringList();
    // The kernel writes a space in a mount point as \040, in octal, which has to be turned back
    // for both name and path.
    QTest::newRow("a stick, named with a space")
        << "40 22 8:17 / /media/ann/MY\\040STICK rw shared:3 - vfat /dev/sdb1 rw" << QStringList {"MY STICK=/media/ann/MY STICK"};
    QTest::newRow("udisks under /run/media") << "41 22 8:33 / /run/media/ann/CARD rw - exfat /dev/sdc1 rw"
                                             << QStringList {"CARD=/run/media/ann/CARD"};
    // Not under /media or /run/media: the network file system's type is what makes it a place.
    QTest::newRow("an NFS share") << "42 22 0:40 / /srv/share rw shared:4 - nfs4 server:/export rw"
                                  << QStringList {"share=/srv/share"};
    // With no "shared:" field the dash stands one field earlier, so the type can't be read at a
    // fixed position.
    QTest::newRow("a Samba share, no optional fields") << "43 22 0:41 / /home/ann/smb rw - cifs //nas/x rw"
                                                       << QStringList {"smb=/home/ann/smb"};
    // The line ends before the dash, so it has no type and is skipped.
    QTest::newRow("a cut line") << "44 22 0:41 / /mnt/x" << QStringList();
}

void PlacesTest::offersRemovableAndNetworkVolumes()
{
    QFETCH(QString, line);
    QFETCH(QStringList, places);
    QCOMPARE(names(DialogPlaces::volumes(line + QLatin1Char('\n'))), places);
}

void PlacesTest::dialogListsThePlaces()
{
    const auto dialog = shownDialog();
    const QStringList listed = placesListed(*dialog);
    // Only the first four rows have a fixed position; the machine's volumes may follow, so the
    // bookmarks are looked for anywhere in the list.
    QCOMPARE(listed.mid(0, 4), (QStringList {"Home=" + m_home->path(), QStringLiteral("File System=/"), "docs=" + path("docs"),
                                             "recent=" + path("recent")}));
    QVERIFY(listed.contains("Site=" + path(QStringLiteral("site one"))));
    QVERIFY(listed.contains("work=" + path(QStringLiteral("work"))));
    // The folder shown is a place: it stands out.
    QCOMPARE(dialog->findChild<QListWidget *>(ObjectNames::sidebar)->currentItem()->text(), QStringLiteral("docs"));
}

void PlacesTest::clickingAPlaceListsIt()
{
    const auto dialog = shownDialog();
    auto *list = dialog->findChild<QListWidget *>(ObjectNames::sidebar);
    const QList<QListWidgetItem *> site = list->findItems(QStringLiteral("Site"), Qt::MatchExactly);
    QCOMPARE(site.size(), 1);
    // The click goes to the viewport, which receives a list's mouse events and whose coordinates
    // visualItemRect uses.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(site.first()).center());
    waitForListing(*dialog, path(QStringLiteral("site one")));
    QStringList listed;
    for (int row = 0; row < dialog->listing().rowCount(); ++row)
        listed << dialog->listing().fileName(row);
    // Sorted, because the order of the rows is not what is tested here. The subfolder is listed
    // beside the file although it doesn't match *.htm.
    listed.sort();
    QCOMPARE(listed, (QStringList {QStringLiteral("b.htm"), QStringLiteral("pages")}));
}

void PlacesTest::lookInBoxListsThePlaces()
{
    const auto dialog = shownDialog();
    auto *lookIn = dialog->findChild<QComboBox *>(ObjectNames::lookInCombo);
    QCOMPARE(lookIn->currentText(), path(QStringLiteral("docs")));
    // findText gives -1 for a missing entry and the shown folder has entry 0, so a place further
    // down must be above 0.
    const int work = lookIn->findText(path(QStringLiteral("work")));
    QVERIFY(work > 0);
    QVERIFY(lookIn->findText(QStringLiteral("/")) > 0);
    QCOMPARE(lookIn->findText(path(QStringLiteral("docs"))), 0);
    // Emitted by hand, because setting the current index from code doesn't send activated, as a
    // person's choice does.
    emit lookIn->activated(work);
    waitForListing(*dialog, path(QStringLiteral("work")));
}

void PlacesTest::backAndForwardGoThroughTheFoldersShown()
{
    const auto dialog = shownDialog();
    auto *back = dialog->findChild<QToolButton *>(ObjectNames::backButton);
    auto *forward = dialog->findChild<QToolButton *>(ObjectNames::forwardButton);
    QVERIFY(back && forward);
    QVERIFY(!back->isEnabled() && !forward->isEnabled());
    dialog->activateWindow();
    // The dialog must be the active window for the key presses below to work as window shortcuts.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // The history is now docs, work, site one, with the dialog at its end, so there is nothing
    // ahead.
    dialog->setFolder(path(QStringLiteral("work")));
    dialog->setFolder(path(QStringLiteral("site one")));
    QVERIFY(back->isEnabled() && !forward->isEnabled());
    // Both ways: the buttons and the keys.
    back->click();
    QCOMPARE(dialog->folder(), path(QStringLiteral("work")));
    QTest::keyClick(dialog.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(dialog->folder(), path(QStringLiteral("docs")));
    QVERIFY(!back->isEnabled() && forward->isEnabled());
    QTest::keyClick(dialog.get(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(dialog->folder(), path(QStringLiteral("work")));
    // A folder entered anew drops the ones ahead.
    dialog->setFolder(path(QStringLiteral("recent")));
    // Entered from work, recent takes the place of site one: the history is docs, work, recent.
    QVERIFY(!forward->isEnabled());
    back->click();
    QCOMPARE(dialog->folder(), path(QStringLiteral("work")));
    forward->click();
    QCOMPARE(dialog->folder(), path(QStringLiteral("recent")));
    // The picture is saved only when the variable names a folder; otherwise the test leaves none
    // behind.
    if (const QByteArray folder = qgetenv("VELLORAN_SCREENSHOT_DIR"); !folder.isEmpty())
        dialog->grab().save(QFile::decodeName(folder) + QStringLiteral("/dialog-places.png"));
}

QTEST_MAIN(PlacesTest)
#include "tst_places.moc"
