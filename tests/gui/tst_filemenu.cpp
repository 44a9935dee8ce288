#include "desktop/filedialog/FileChooser.h"
#include "desktop/filedialog/FolderListing.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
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
    if (!QTest::qWaitFor([dialog] { return !dialog->listing().isListing(); }))
        return {QStringLiteral("(still listing)")};
    QStringList names;
    for (int row = 0; row < dialog->listing().rowCount(); ++row)
        names << dialog->listing().fileName(row);
    names.sort();
    return names;
}

// The list's context menu as a right click brings it up.
QMenu *contextMenu(FileChooser *dialog)
{
    QTreeView *view = fileList(dialog);
    const QPoint at(view->viewport()->width() / 2, view->viewport()->height() - 4);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &click);
    QMenu *menu = nullptr;
    return QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }) ? menu : nullptr;
}

QAction *item(QMenu *menu, const QString &words)
{
    for (QAction *action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')) == words)
            return action;
    }
    return nullptr;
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

private:
    QString path(const QString &relative) const { return QDir::cleanPath(m_tree->filePath(relative)); }
    // A dialog on screen in `folder`, its listing in.
    FileChooser *open(const QString &folder);

    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<FileChooser> m_dialog;
};

void FileMenuTest::init()
{
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    for (const char *folder : {"work/site", "work/.drafts"})
        QVERIFY(QDir().mkpath(path(QLatin1String(folder))));
    for (const char *file : {"work/page.htm", "work/.hidden.htm", "work/.htaccess"}) {
        QFile made(path(QLatin1String(file)));
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
}

void FileMenuTest::cleanup()
{
    m_dialog.reset();
    m_tree.reset();
}

FileChooser *FileMenuTest::open(const QString &folder)
{
    m_dialog = std::make_unique<FileChooser>(nullptr, FileChooser::Mode::Open,
                                             FileChooser::FileType {QStringLiteral("html Files (*.htm)"), {QStringLiteral("*.htm")}, QStringLiteral("htm")});
    m_dialog->setFolder(folder);
    m_dialog->show();
    if (!QTest::qWaitForWindowActive(m_dialog.get()))
        return nullptr;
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
        QWidget *focus = toggle == Toggle::NameBoxKeys ? static_cast<QWidget *>(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                                                       : fileList(dialog);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_H, Qt::ControlModifier);
    };
    QCOMPARE(listed(dialog), sorted(shown));
    flip();
    QCOMPARE(listed(dialog), sorted(withHidden));
    flip();
    QCOMPARE(listed(dialog), sorted(shown));
    flip();
    QCOMPARE(listed(dialog), sorted(withHidden));
    // The next dialog starts without them.
    dialog = open(path(QStringLiteral("work")));
    QVERIFY(dialog);
    QCOMPARE(listed(dialog), sorted(shown));
}

QTEST_MAIN(FileMenuTest)
#include "tst_filemenu.moc"
