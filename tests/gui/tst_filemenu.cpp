/*
 * Runs a real FileChooser in Open mode against a small temporary folder tree and checks what a
 * user would see in it. The helpers at the top read the dialog from outside, by finding child
 * widgets by object name and by waiting on its listing, menu or completion popup, because these
 * arrive through the event loop. Each test opens its dialog through the fixture, which returns
 * once the window is active and the wait for its listing is over, and then sends key, menu or
 * button events and compares names. The tree and the dialog belong to the fixture and are made
 * afresh for every data row.
 */
#include "desktop/filedialog/FileChooser.h"
#include "desktop/filedialog/FolderListing.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

enum class Toggle { NameBoxKeys, ListKeys, Menu };

QTreeView *fileList(QWidget *dialog)
{
    return dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
}

// The names listed, once the listing is in, in the order of names.
QStringList listed(FileChooser *dialog)
{
    // On a timeout the placeholder is returned instead of a partly filled list, so the caller's
    // comparison fails with a readable reason.
    if (!QTest::qWaitFor([dialog] { return !dialog->listing().isListing(); }))
        return {QStringLiteral("(still listing)")};
    QStringList names;
    for (int row = 0; row < dialog->listing().rowCount(); ++row)
        names << dialog->listing().fileName(row);
    // Sorting frees the comparisons from the row order of the view. A dot sorts before letters, so
    // ".drafts" comes ahead of "page.htm".
    names.sort();
    return names;
}

// The list's context menu as a right click brings it up.
QMenu *contextMenu(FileChooser *dialog)
{
    QTreeView *view = fileList(dialog);
    // Centred, four pixels above the lower edge: a viewport of 400 by 300 gives (200, 296).
    const QPoint at(view->viewport()->width() / 2, view->viewport()->height() - 4);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &click);
    QMenu *menu = nullptr;
    // Each poll stores its result in menu. A popup of another type casts to null, so the wait goes
    // on until a QMenu is the active popup.
    const bool up = QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; });
    return up ? menu : nullptr;
}

QAction *item(QMenu *menu, const QString &words)
{
    for (QAction *action : menu->actions()) {
        // The mnemonic mark is stripped from a copy of the text, so "&New Folder" matches "New
        // Folder" and the action keeps its own text.
        if (action->text().remove(QLatin1Char('&')) == words)
            return action;
    }
    return nullptr;
}

// The names the name box's completion offers; none while its popup is hidden.
QStringList offered(QWidget *dialog)
{
    auto *completer = dialog->findChild<QCompleter *>();
    QStringList names;
    if (!completer || !completer->popup()->isVisible())
        return names;
    // The popup's model holds just the matches for the typed text, while the completer's own model
    // would hold every candidate.
    for (int row = 0; row < completer->popup()->model()->rowCount(); ++row)
        names << completer->popup()->model()->index(row, 0).data().toString();
    names.sort();
    return names;
}

QToolButton *newFolderButton(QWidget *dialog)
{
    return dialog->findChild<QToolButton *>(QStringLiteral("newFolderButton"));
}

// Acts on the modal window of that type once it is up, and closes it: polled, since it blocks.
template<class Window> void whenUp(std::function<void(Window *)> act)
{
    // Lives on the heap because whenUp returns before the window exists. Call it ahead of the
    // action that opens the window, and keep whatever act refers to alive until then.
    auto *poll = new QTimer;
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, polls, act] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        // Ticks without a window are counted, and at 10 ms each the 3000th, after about 30
        // seconds, gives up without calling act.
        if (!window && ++*polls < 3000)
            return;
        if (window) {
            act(window);
            window->reject();
        }
        // Deletion is deferred because this lambda belongs to a connection of the timer and is
        // still running.
        poll->deleteLater();
    });
    poll->start(10);
}

} // namespace

// The Open dialog's list: its context menu, and hidden files shown for one dialog.
class FileMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theContextMenuHasNewFolderAndHiddenFiles();
    void hiddenFilesShowAndHideForThisDialogAlone_data();
    void hiddenFilesShowAndHideForThisDialogAlone();
    void theFolderAndItsParentAreNeitherListedNorOffered_data();
    void theFolderAndItsParentAreNeitherListedNorOffered();
    void newFolderIsOfferedWhereAFolderCanBeMade_data();
    void newFolderIsOfferedWhereAFolderCanBeMade();
    void theNewFolderQuestionShowsItsTitleWhole();

private:
    QString path(const QString &relative) const { return QDir::cleanPath(m_tree->filePath(relative)); }
    // A dialog on screen in `folder`, its listing in.
    FileChooser *open(const QString &folder);

    // Declared before the dialog, so that even default destruction removes the dialog first and
    // the folder tree after it.
    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<FileChooser> m_dialog;
};

void FileMenuTest::init()
{
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    for (const char *folder : {"work/site", "work/.drafts"})
        QVERIFY(QDir().mkpath(path(QLatin1String(folder))));
    // One visible and one hidden page, a hidden file that "*.htm" does not match, and a hidden
    // page one level down for completion in a typed folder.
    for (const char *file : {"work/page.htm", "work/.hidden.htm", "work/.htaccess", "work/site/.notes.htm"}) {
        QFile made(path(QLatin1String(file)));
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
}

void FileMenuTest::cleanup()
{
    // The dialog goes first, so that it never shows a folder that has been removed.
    m_dialog.reset();
    m_tree.reset();
}

// Replaces the fixture's dialog, so a pointer from an earlier call is dead afterwards. Returns
// null if the window does not become active in time.
FileChooser *FileMenuTest::open(const QString &folder)
{
    const FileChooser::FileType pages {QStringLiteral("html Files (*.htm)"), {QStringLiteral("*.htm")}, QStringLiteral("htm")};
    m_dialog = std::make_unique<FileChooser>(nullptr, FileChooser::Mode::Open, pages);
    m_dialog->setFolder(folder);
    m_dialog->show();
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        return nullptr;
    // Called for its wait alone; the names are dropped.
    listed(m_dialog.get());
    return m_dialog.get();
}

void FileMenuTest::theContextMenuHasNewFolderAndHiddenFiles()
{
    FileChooser *dialog = open(path(QStringLiteral("work")));
    QVERIFY(dialog);
    QMenu *menu = contextMenu(dialog);
    QVERIFY(menu);
    QStringList words;
    for (const QAction *action : menu->actions())
        words << action->text().remove(QLatin1Char('&'));
    // Compares order and count too; a separator would add an empty string and fail.
    QCOMPARE(words, (QStringList {"New Folder", "Show hidden files"}));
    QAction *hidden = item(menu, QStringLiteral("Show hidden files"));
    QVERIFY(hidden->isCheckable());
    QVERIFY(!hidden->isChecked());
    QCOMPARE(hidden->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    QVERIFY(item(menu, QStringLiteral("New Folder"))->isEnabled());
    menu->close();
}

void FileMenuTest::hiddenFilesShowAndHideForThisDialogAlone_data()
{
    QTest::addColumn<Toggle>("toggle");
    QTest::newRow("Ctrl+H in the name box") << Toggle::NameBoxKeys;
    QTest::newRow("Ctrl+H in the list") << Toggle::ListKeys;
    QTest::newRow("the context menu") << Toggle::Menu;
}

void FileMenuTest::hiddenFilesShowAndHideForThisDialogAlone()
{
    QFETCH(Toggle, toggle);
    const QStringList shown {"site", "page.htm"};
    // Hidden folders and hidden files of the listed type; other types stay out as ever.
    const QStringList withHidden {".drafts", ".hidden.htm", "site", "page.htm"};
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    FileChooser *dialog = open(path(QStringLiteral("work")));
    QVERIFY(dialog);
    const auto flip = [&] {
        if (toggle == Toggle::Menu) {
            QMenu *menu = contextMenu(dialog);
            QVERIFY(menu);
            item(menu, QStringLiteral("Show hidden files"))->trigger();
            menu->close();
            return;
        }
        // The key goes to the widget that has the focus, so each row shows that the shortcut works
        // from that place.
        QWidget *focus = fileList(dialog);
        if (toggle == Toggle::NameBoxKeys)
            focus = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_H, Qt::ControlModifier);
    };
    QCOMPARE(listed(dialog), sorted(shown));
    flip();
    QCOMPARE(listed(dialog), sorted(withHidden));
    flip();
    QCOMPARE(listed(dialog), sorted(shown));
    // The third flip leaves hidden files on, so a setting carried over to the next dialog would
    // show up below.
    flip();
    QCOMPARE(listed(dialog), sorted(withHidden));
    // The next dialog starts without them.
    dialog = open(path(QStringLiteral("work")));
    QVERIFY(dialog);
    QCOMPARE(listed(dialog), sorted(shown));
}

void FileMenuTest::theFolderAndItsParentAreNeitherListedNorOffered_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");  // in the order of names
    // ".htaccess" also starts with a dot but is not of the listed type, and folders are offered
    // with a trailing slash.
    QTest::newRow("a dot in the folder shown") << "." << QStringList {".drafts/", ".hidden.htm"};
    QTest::newRow("two dots in the folder shown") << ".." << QStringList();
    QTest::newRow("a dot in a folder typed") << "site/." << QStringList {".notes.htm"};
}

void FileMenuTest::theFolderAndItsParentAreNeitherListedNorOffered()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    FileChooser *dialog = open(path(QStringLiteral("work")));
    QVERIFY(dialog);
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    box->setFocus();
    // Hidden files are turned on before typing, as the dotted names expected here depend on it.
    QTest::keyClick(box, Qt::Key_H, Qt::ControlModifier);
    const QStringList names = listed(dialog);
    for (const QChar c : typed)
        QTest::keyClick(box, c.toLatin1());
    // An empty expectation would match at once, before any popup had time to open, so that case
    // relies on the fixed wait below.
    if (!offered.isEmpty())
        QTRY_COMPARE(::offered(dialog), offered);
    // Given the time a reading of the folder typed takes, nothing more comes.
    QTest::qWait(50);
    QCOMPARE(::offered(dialog), offered);
    QCOMPARE(names, (QStringList {".drafts", ".hidden.htm", "page.htm", "site"}));
}

void FileMenuTest::newFolderIsOfferedWhereAFolderCanBeMade_data()
{
    QTest::addColumn<QString>("folder");  // in the test's tree; an absolute path stands for itself
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("asRoot");     // whether the case means anything to root, who may write anywhere
    QTest::newRow("a folder of the user's") << "work" << true << true;
    // A folder no one may make folders in, as the system answers even root.
    QTest::newRow("a folder of the system's") << "/proc/sys" << false << true;
    QTest::newRow("a folder the user may not write") << "locked" << false << false;
}

void FileMenuTest::newFolderIsOfferedWhereAFolderCanBeMade()
{
    QFETCH(QString, folder);
    QFETCH(bool, offered);
    QFETCH(bool, asRoot);
    QVERIFY(QDir().mkpath(path(QStringLiteral("locked"))));
    // Read and execute without write: the folder can be entered and listed, but nothing can be
    // made in it.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // QTemporaryDir::filePath does not accept absolute paths, so "/proc/sys" must bypass path().
    const QString shown = QDir::isAbsolutePath(folder) ? folder : path(folder);
    // Asks the file system instead of checking the user's id, so the row is skipped wherever the
    // permissions do not bind.
    if (!asRoot && QFileInfo(shown).isWritable())
        QSKIP("run as root, who may write to any folder of the user's");
    FileChooser *dialog = open(shown);
    QVERIFY(dialog);
    QCOMPARE(newFolderButton(dialog)->isEnabled(), offered);
    QMenu *menu = contextMenu(dialog);
    QVERIFY(menu);
    QCOMPARE(item(menu, QStringLiteral("New Folder"))->isEnabled(), offered);
    menu->close();
    // Back in a folder of the user's, it is offered again.
    dialog->setFolder(path(QStringLiteral("work")));
    // Read with no wait, so the button must be up to date by the time setFolder returns.
    QVERIFY(newFolderButton(dialog)->isEnabled());
    QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void FileMenuTest::theNewFolderQuestionShowsItsTitleWhole()
{
    FileChooser *dialog = open(path(QStringLiteral("work")));
    QVERIFY(dialog);
    QString title;
    int width = 0;
    int needed = 0;
    // Set up before the click, which does not return until the question is closed; the three
    // locals are filled by then.
    whenUp<QInputDialog>([&](QInputDialog *question) {
        title = question->windowTitle();
        width = question->width();
        // The title in bold, with room for the window's icon and three buttons beside it.
        QFont bold = question->font();
        bold.setBold(true);
        // With a title 150 pixels wide and a font height of 16, this asks for 150 + 96 = 246
        // pixels.
        needed = QFontMetrics(bold).horizontalAdvance(title) + 6 * QFontMetrics(bold).height();
    });
    newFolderButton(dialog)->click();
    // Compared first, because width and needed both start at 0 and would pass the next check if no
    // question had appeared.
    QCOMPARE(title, QStringLiteral("Create New Folder"));
    QCOMPARE_GE(width, needed);
}

// Supplies a main that creates the QApplication these widgets need.
QTEST_MAIN(FileMenuTest)
#include "tst_filemenu.moc"
