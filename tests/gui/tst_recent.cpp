/*
 * Checks the items for recent files both through the frame's recentItems and on the QAction
 * objects in the window. Each test has an EditorFixture of its own; the tests put files and
 * settings into its fakes and read its log and messages to see what the program did. A test that
 * needs a stored list calls restartListing, because the list has to be in the settings before the
 * editor starts.
 */
#include "EditorFixture.h"

#include "core/files/RecentFiles.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>

// The recent-file items at the end of the frame's File menu, as the program's logic uses them.
class RecentItemsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captionShowsThePathLiterally_data();
    void captionShowsThePathLiterally();
    void visibility();
    void indicesOutsideTheItemsAreIgnored();
    void clickReopensTheFile_data();
    void clickReopensTheFile();
    void clickOnAHiddenItemDoesNothing();

private:
    QAction *item(int index) const;
    // Starts the editor again with the store listing these paths, newest first.
    bool restartListing(const QStringList &paths);

    // Holds the frame, its actions and the document windows, so pointers to them are no longer
    // valid after init, cleanup or restartListing has replaced it.
    std::unique_ptr<EditorFixture> m_editor;
};

void RecentItemsTest::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->start());
}

void RecentItemsTest::cleanup()
{
    m_editor.reset();
}

// The actions share one object name and are told apart by their "index" property, which counts
// from 0. Gives null when no action has that index.
QAction *RecentItemsTest::item(int index) const
{
    for (QAction *action : m_editor->frame.findChildren<QAction *>(QStringLiteral("mnuRecentFile"))) {
        if (action->property("index").toInt() == index)
            return action;
    }
    return nullptr;
}

// The running editor is taken down before the next is made, and the settings are written before
// start. Stored entries count from 1, so paths[0] becomes entry 1 and shows up as item 0.
bool RecentItemsTest::restartListing(const QStringList &paths)
{
    m_editor.reset();
    m_editor = std::make_unique<EditorFixture>();
    for (int number = 1; number <= paths.size(); ++number)
        m_editor->fakes.settings.setValue(QStringLiteral("Nimbrel"), QStringLiteral("Recent Files"), RecentFiles::key(number),
                                          paths[number - 1]);
    return m_editor->start();
}

void RecentItemsTest::captionShowsThePathLiterally_data()
{
    // The item's text is what QMenu draws: "&&" shows one "&" and gives no access key, and a
    // tab, which would start the shortcut column, is shown as the symbol for a tab.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "/home/ann/page.htm" << "/home/ann/page.htm";
    QTest::newRow("ampersand") << "/home/ann/Tom & Jerry.htm" << "/home/ann/Tom && Jerry.htm";
    QTest::newRow("ampersand before a letter") << "/data/&Index.htm" << "/data/&&Index.htm";
    // Each ampersand is doubled for itself: two in the path become four in the text.
    QTest::newRow("two ampersands") << "/a&&b.htm" << "/a&&&&b.htm";
    QTest::newRow("trailing ampersand") << "/x/page&" << "/x/page&&";
    QTest::newRow("tab") << "/x/a\tb.htm" << QStringLiteral("/x/a\u2409b.htm");
    QTest::newRow("tab and ampersand") << "/x/&a\tCtrl+S" << QStringLiteral("/x/&&a\u2409Ctrl+S");
    QTest::newRow("non-ASCII") << QStringLiteral("/home/zoë/página.htm") << QStringLiteral("/home/zoë/página.htm");
}

void RecentItemsTest::captionShowsThePathLiterally()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    for (int index = 0; index < RecentFileItems::Count; ++index) {
        m_editor->frame.recentItems().setItemCaption(index, path);
        QAction *action = item(index);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QVERIFY(!action->text().contains(QLatin1Char('\t')));
        // An empty sequence means that no letter after an ampersand has become an access key.
        QCOMPARE(QKeySequence::mnemonic(action->text()), QKeySequence());
        // The caption reads back as the plain path, without the doubled ampersands or the tab
        // symbol.
        QCOMPARE(m_editor->frame.recentItems().itemCaption(index), path);
    }
}

void RecentItemsTest::visibility()
{
    for (int index = 0; index < RecentFileItems::Count; ++index) {
        QVERIFY(!m_editor->frame.recentItems().isItemVisible(index));
        QVERIFY(!item(index)->isVisible());
    }
    // Shown out of order and with a gap, so item 1 must stay hidden between two visible ones.
    m_editor->frame.recentItems().showItem(2);
    m_editor->frame.recentItems().showItem(0);
    for (int index = 0; index < RecentFileItems::Count; ++index) {
        const bool shown = index == 0 || index == 2;
        QCOMPARE(m_editor->frame.recentItems().isItemVisible(index), shown);
        QCOMPARE(item(index)->isVisible(), shown);
    }
    // Showing an item keeps its caption; setting the caption keeps it shown.
    QCOMPARE(m_editor->frame.recentItems().itemCaption(2), QStringLiteral("RecentFile2"));
    m_editor->frame.recentItems().setItemCaption(2, QStringLiteral("/docs/a.htm"));
    QVERIFY(m_editor->frame.recentItems().isItemVisible(2));
    // The frame itself is not hidden by any of this.
    QVERIFY(m_editor->frame.QMainWindow::isVisible());
}

void RecentItemsTest::indicesOutsideTheItemsAreIgnored()
{
    // One below the first index, the first one past the end, and one far outside.
    for (int index : {-1, RecentFileItems::Count, 100}) {
        m_editor->frame.recentItems().setItemCaption(index, QStringLiteral("/docs/a.htm"));
        m_editor->frame.recentItems().showItem(index);
        QCOMPARE(m_editor->frame.recentItems().itemCaption(index), QString());
        QVERIFY(!m_editor->frame.recentItems().isItemVisible(index));
    }
    // A wrong index must not reach a real item either, so all of them are still hidden.
    for (int index = 0; index < RecentFileItems::Count; ++index)
        QVERIFY(!m_editor->frame.recentItems().isItemVisible(index));
}

void RecentItemsTest::clickReopensTheFile_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("path");
    QTest::newRow("first item") << 0 << "/docs/page.htm";
    QTest::newRow("fourth item") << 3 << "/docs/Tom & Jerry.htm";
    QTest::newRow("tab in the name") << 1 << "/docs/a\tb.htm";
}

void RecentItemsTest::clickReopensTheFile()
{
    QFETCH(int, index);
    QFETCH(QString, path);
    QStringList listed;
    // Fills every entry, so that any index a row asks for belongs to a visible item.
    for (int number = 1; number <= RecentFiles::MaxEntries; ++number)
        listed << QStringLiteral("/docs/other%1.htm").arg(number);
    // Index 3, for instance, replaces "/docs/other4.htm", the fourth entry.
    listed[index] = path;
    QVERIFY(restartListing(listed));
    const QByteArray bytes = QByteArrayLiteral("<HTML>\r\n<Body>Saved & kept</Body>\r\n</HTML>\r\n");
    // Added after the start, which is early enough as the file is read only when the item is
    // clicked.
    m_editor->fakes.files.files.insert(path, bytes);
    // Kept to tell the document open since the start from the one the click opens.
    DocumentWindow *first = m_editor->active();

    item(index)->trigger();

    const QList<DocumentWindow *> documents = m_editor->documents();
    QCOMPARE(documents.size(), 2);
    DocumentWindow *reopened = m_editor->active();
    QVERIFY(reopened && reopened != first);
    // Compared byte for byte, so the CR and LF line ends and the ampersand must come through
    // unchanged.
    QCOMPARE(reopened->textControl()->text(), bytes);
    QCOMPARE(reopened->caption(), path.toUpper());
    QCOMPARE(reopened->filePath(), path);
    // Putting the file's text into the window must not count as an edit.
    QVERIFY(!reopened->isModified());
    QVERIFY(m_editor->subWindow(reopened)->isMaximized());
    QCOMPARE(m_editor->fakes.messages.shown.size(), 0);
    QVERIFY(m_editor->fakes.log.entries.contains(QStringLiteral("read ") + path));
    // The item still names the file.
    QCOMPARE(m_editor->frame.recentItems().itemCaption(index), path);
    QVERIFY(m_editor->frame.recentItems().isItemVisible(index));
}

void RecentItemsTest::clickOnAHiddenItemDoesNothing()
{
    const QString path = QStringLiteral("/docs/page.htm");
    m_editor->fakes.files.files.insert(path, QByteArrayLiteral("<HTML>"));
    // The item gets a caption but showItem is not called, so it names an existing file and yet
    // stays hidden.
    m_editor->frame.recentItems().setItemCaption(1, path);
    const QStringList logBefore = m_editor->fakes.log.entries;

    item(1)->trigger();
    QCOMPARE(m_editor->documents().size(), 1);
    // Reading a file adds an entry to the log, so an unchanged log shows that the file was not
    // even opened.
    QCOMPARE(m_editor->fakes.log.entries, logBefore);
}

QTEST_MAIN(RecentItemsTest)
#include "tst_recent.moc"
