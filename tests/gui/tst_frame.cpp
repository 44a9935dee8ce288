/*
 * Drives a live editor frame through keys, menu actions and window switches, and compares the
 * title, the menu bar, the open documents and the icon with what they should be. Each test begins
 * with a new EditorFixture that has one document without a caption, so the first fileNew() gives
 * "Untitled:2". Effects outside the window, such as leaving the program, are read back from the
 * fixture's fakes. Closing windows and moving the focus finish in the event loop, so checks that
 * depend on them poll or wait first, and checks that nothing happened wait a settling time before
 * they compare.
 */
#include "EditorFixture.h"

#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/widgets/DocumentStatusBar.h"
#include "desktop/windows/DocumentWindow.h"
#include "desktop/widgets/TagToolbar.h"
#include "desktop/windows/ThemeIcon.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

// The frame: its title, the menu bar it shows for the active window, and which shortcuts work.
class FrameTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and again before each row of a data-driven
    // one.
    void init();
    // Qt Test calls this after each test function or row, also when a check in it has failed.
    void cleanup();

    void namesTheWindowsAndControls();
    void titleFollowsTheActiveDocument();
    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once for each row.
    void titleShowsTheCaptionAsItIs_data();
    void titleShowsTheCaptionAsItIs();
    void titleKeepsTheDocumentWhileTheFrameIsInactive_data();
    void titleKeepsTheDocumentWhileTheFrameIsInactive();
    void documentMenus();
    void frameMenusWhenNoDocumentIsOpen_data();
    void frameMenusWhenNoDocumentIsOpen();
    void toolbarOptionOnlyFlipsItsMark();
    void newAfterAllClosedContinuesTheNumbers();
    void documentShortcuts_data();
    void documentShortcuts();
    void exitShortcutWithSeveralDocuments();
    void closeShortcutClosesOnlyTheActiveDocument();
    void documentShortcutsGoneWithTheLastDocument();
    void themePictureReplacesTheBuiltInOnceOnScreen();

private:
    // Sends a key to whatever has the keyboard focus, as a person typing would.
    void press(const QKeySequence &keys);

    // Lives for one test or one data row, so window and action pointers taken from it must not be
    // kept beyond that.
    std::unique_ptr<EditorFixture> m_editor;
};

namespace {

// Titles are expected as this text alone, for no document or one without a caption, or as this
// text followed by " - [caption]".
const QString frameTitle = QStringLiteral("Corvane Velloran");

// The texts keep their "&" marks, so a comparison such as "E&xit" also checks the letter that
// opens the item with Alt.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList list;
    for (const QAction *action : actions)
        list << action->text();
    return list;
}

} // namespace

// When the check here fails, Qt Test does not run the test function, so the tests can use m_editor
// without testing it for null.
void FrameTest::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->start());
}

// Destroying the fixture after each row is what lets the next one count from "Untitled:2" again.
void FrameTest::cleanup()
{
    m_editor.reset();
}

// QTest::keyClick offers the key to Qt's shortcuts before the widget gets it, so one call can test
// both menu shortcuts and typing. With no focus widget, as may be the case when no document is
// left, the key goes to the frame.
void FrameTest::press(const QKeySequence &keys)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = &m_editor->frame;
    // Only the first stroke of the sequence is sent. The caller must not pass an empty sequence;
    // frameMenusWhenNoDocumentIsOpen takes another branch for its row without a key.
    const QKeyCombination key = keys[0];
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

void FrameTest::namesTheWindowsAndControls()
{
    QCOMPARE(m_editor->frame.objectName(), QStringLiteral("frmMDI"));
    DocumentWindow *document = m_editor->active();
    QCOMPARE(document->objectName(), QStringLiteral("Form1"));
    QCOMPARE(document->textControl()->objectName(), QStringLiteral("Text1"));
    QCOMPARE(document->toolbar()->objectName(), QStringLiteral("Toolbar1"));
    QCOMPARE(document->statusBar()->objectName(), QStringLiteral("StatusBar1"));
    // Object names are case-sensitive: "mnufile" is looked up in the document and "mnuFile" in the
    // frame. The name doubles as the failure message, which tells which turn of the loop failed.
    for (const char *name : {"mnufile", "mnuOpen", "mnuSave", "mnuPrint", "mnuExit", "mnudisplay", "mnuFontName"})
        QVERIFY2(document->findChild<QAction *>(QLatin1StringView(name)), name);
    for (const char *name : {"mnuFile", "mnuFNew", "mnuFOpen", "mnuFExit", "mnuSeparator", "mnuOptions", "mnuOToolbar"})
        QVERIFY2(m_editor->action(QLatin1StringView(name)), name);

    // The recent-file items share one object name and differ only in their "index" property. The
    // numbers are sorted so that the order of the children does not matter. An item without the
    // property would read as 0 and show up as a second 0 in the list.
    QList<int> indices;
    for (const QAction *item : m_editor->frame.findChildren<QAction *>(QStringLiteral("mnuRecentFile")))
        indices << item->property("index").toInt();
    std::sort(indices.begin(), indices.end());
    QCOMPARE(indices, (QList<int> {0, 1, 2, 3, 4}));
}

void FrameTest::titleFollowsTheActiveDocument()
{
    // The first window has no caption, so the frame's own name stands alone.
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle);
    QVERIFY(m_editor->active()->caption().isEmpty());

    // The window already open counts as the first, so the two new ones are numbered 2 and 3.
    m_editor->fileNew();
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle + QStringLiteral(" - [Untitled:2]"));
    m_editor->fileNew();
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle + QStringLiteral(" - [Untitled:3]"));

    // This list is a copy in opening order: no caption, Untitled:2, Untitled:3. Its indices keep
    // their meaning while windows close below, whereas documents() shrinks.
    const QList<DocumentWindow *> documents = m_editor->documents();
    QCOMPARE(documents.size(), 3);
    QMdiArea *area = m_editor->frame.mdiArea();
    area->setActiveSubWindow(m_editor->subWindow(documents[0]));
    QCOMPARE(m_editor->active(), documents[0]);
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle);
    area->setActiveSubWindow(m_editor->subWindow(documents[1]));
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle + QStringLiteral(" - [Untitled:2]"));

    // Closing the active window hands over to the next one; the title names it.
    m_editor->subWindow(documents[1])->close();
    // The document leaves the list through the event loop, so the successor and the title are
    // checked only after the count has dropped.
    QTRY_COMPARE(m_editor->documents().size(), 2);
    // The successor is the next window in opening order, not the one used before: documents[0] was
    // active just before documents[1], yet documents[2] takes over.
    QCOMPARE(m_editor->active(), documents[2]);
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle + QStringLiteral(" - [Untitled:3]"));
    m_editor->subWindow(documents[2])->close();
    QTRY_COMPARE(m_editor->documents().size(), 1);
    // The closed window was the last in the order, so the only one left, without a caption,
    // becomes active and the title shrinks to the bare name.
    QCOMPARE(m_editor->active(), documents[0]);
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle);

    area->closeAllSubWindows();
    QVERIFY(m_editor->waitForNoDocuments());
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle);
}

void FrameTest::titleShowsTheCaptionAsItIs_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    // Qt takes "[*]" in a window title as the place of the modified mark and removes it while the
    // window is unmodified, so an unescaped caption would show as /TMP/AB.HTM.
    QTest::newRow("Qt's modified mark in a path") << "/TMP/A[*]B.HTM" << "Corvane Velloran - [/TMP/A[*]B.HTM]";
    // Qt shows a doubled "[*][*]" as one literal "[*]", so this caption would lose half its marks
    // if it went in unescaped.
    QTest::newRow("two marks in a row") << "/TMP/[*][*].HTM" << "Corvane Velloran - [/TMP/[*][*].HTM]";
    // The caption alone holds no full mark; the "]" that the frame adds after it completes one.
    // Escaping the caption before the title is put together would miss this case.
    QTest::newRow("a mark completed by the title's bracket") << "/TMP/X[*" << "Corvane Velloran - [/TMP/X[*]";
    // No "[*]" arises here, so the text must pass through without any doubling.
    QTest::newRow("brackets and a star apart") << "/TMP/[A]*.HTM" << "Corvane Velloran - [/TMP/[A]*.HTM]";
}

void FrameTest::titleShowsTheCaptionAsItIs()
{
    QFETCH(QString, caption);
    QFETCH(QString, title);
    m_editor->active()->setCaption(caption);
    // The title on the window as the desktop gets it, after Qt's own treatment of "[*]".
    QVERIFY(m_editor->frame.windowHandle());
    // QWidget::windowTitle() returns the string as it was set, before Qt treats the marks, so it
    // could not show whether the escaping works. The QWindow exists only once the native window
    // has been made, hence the check before this line.
    QCOMPARE(m_editor->frame.windowHandle()->title(), title);
}

void FrameTest::titleKeepsTheDocumentWhileTheFrameIsInactive_data()
{
    // The two rows lose the activation in different ways: to a second window of this process, or
    // with no window of the process active at all.
    QTest::addColumn<bool>("otherProgram");
    QTest::newRow("another window of the program active") << false;
    QTest::newRow("another program active") << true;
}

// A task list shows the titles of inactive windows too: two running copies differ by their document.
void FrameTest::titleKeepsTheDocumentWhileTheFrameIsInactive()
{
    QFETCH(bool, otherProgram);
    m_editor->fileNew();
    const QString named = frameTitle + QStringLiteral(" - [Untitled:2]");
    QCOMPARE(m_editor->frame.windowHandle()->title(), named);
    // Kept to show that losing the activation does not swap the document's menus for the frame's
    // own.
    const QList<QAction *> menus = m_editor->frame.menuBar()->actions();

    // Declared outside the branch so that it lives until the end of the test; destroyed earlier,
    // it could hand the activation back to the frame before the checks. The row for another
    // program never shows it.
    QWidget other;
    if (otherProgram) {
        // As X reports the focus going to another program: first the program, then its window.
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        QApplication::setActiveWindow(nullptr);
    } else {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    QTRY_VERIFY(!m_editor->frame.isActiveWindow());
    // The title is right before the frame loses the activation, so comparing at once could pass
    // too early; the wait lets a late change of title or menus happen first.
    QTest::qWait(settleMs);
    QCOMPARE(m_editor->frame.windowHandle()->title(), named);
    QCOMPARE(m_editor->frame.menuBar()->actions(), menus);
    QCOMPARE(m_editor->frame.activeDocument(), m_editor->documents()[1]);

    // Inactive, the title still follows the document's caption.
    m_editor->active()->setCaption(QStringLiteral("/TMP/A.HTM"));
    QCOMPARE(m_editor->frame.windowHandle()->title(), frameTitle + QStringLiteral(" - [/TMP/A.HTM]"));

    // Coming back must keep the caption set in the meantime rather than bring back the title from
    // before.
    m_editor->frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_editor->frame));
    QCOMPARE(m_editor->frame.windowHandle()->title(), frameTitle + QStringLiteral(" - [/TMP/A.HTM]"));
    QCOMPARE(m_editor->frame.menuBar()->actions(), menus);
}

void FrameTest::documentMenus()
{
    m_editor->fileNew();
    QCOMPARE(m_editor->menuBarTexts(), (QStringList {"&File", "&Display", "FontName"}));
    const QList<QAction *> entries = m_editor->frame.menuBar()->actions();
    // Compares the action objects, not their texts: the bar has to hold the very entries that the
    // active document owns.
    QCOMPARE(entries, m_editor->active()->menuBarActions());
    QCOMPARE(entries[0]->objectName(), QStringLiteral("mnufile"));
    QCOMPARE(entries[1]->objectName(), QStringLiteral("mnudisplay"));
    QCOMPARE(entries[2]->objectName(), QStringLiteral("mnuFontName"));
    // Display and FontName are plain entries on the bar with no menu to drop down.
    QVERIFY(!entries[1]->menu());
    QVERIFY(!entries[2]->menu());
    // Each window shows its own entries while it is the active one.
    DocumentWindow *first = m_editor->documents()[0];
    m_editor->frame.mdiArea()->setActiveSubWindow(m_editor->subWindow(first));
    QCOMPARE(m_editor->frame.menuBar()->actions(), first->menuBarActions());
    // Both documents' entries read the same, so only different action objects prove that the bar
    // changed with the window.
    QVERIFY(first->menuBarActions() != entries);

    const QMenu *file = entries[0]->menu();
    QVERIFY(file);
    QStringList names;
    QList<QKeySequence> shortcuts;
    // Names and shortcuts are gathered in menu order, so the three comparisons below line up:
    // position 3 is "&Exit", mnuExit and Ctrl+E.
    for (const QAction *item : file->actions()) {
        names << item->objectName();
        shortcuts << item->shortcut();
    }
    QCOMPARE(texts(file->actions()), (QStringList {"&Open", "&Save", "&Print", "&Exit"}));
    QCOMPARE(names, (QStringList {"mnuOpen", "mnuSave", "mnuPrint", "mnuExit"}));
    QCOMPARE(shortcuts, (QList<QKeySequence> {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_S),
                                              QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::Key_E)}));
}

void FrameTest::frameMenusWhenNoDocumentIsOpen_data()
{
    QTest::addColumn<QKeySequence>("closeKey");
    QTest::newRow("Ctrl+F4") << QKeySequence(Qt::CTRL | Qt::Key_F4);
    QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    // The empty sequence marks the row that closes the windows through the MDI area instead of a
    // key.
    QTest::newRow("close all") << QKeySequence();
}

void FrameTest::frameMenusWhenNoDocumentIsOpen()
{
    QFETCH(QKeySequence, closeKey);
    m_editor->fileNew();
    QCOMPARE(m_editor->documents().size(), 2);
    if (closeKey.isEmpty()) {
        m_editor->frame.mdiArea()->closeAllSubWindows();
    } else {
        press(closeKey);
        // The second press goes to whatever has the focus, so it must wait until the first window
        // is really gone.
        QTRY_COMPARE(m_editor->documents().size(), 1);
        // The other window is active now and the same key closes it too.
        QCOMPARE(m_editor->menuBarTexts(), (QStringList {"&File", "&Display", "FontName"}));
        press(closeKey);
    }
    QVERIFY(m_editor->waitForNoDocuments());
    QCOMPARE(m_editor->documents().size(), 0);
    // The program's own list of documents has to empty along with the windows; a record left
    // behind by a closed window would show here.
    QCOMPARE(m_editor->program.documents().openDocuments().size(), 0);
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle);

    const QList<QAction *> entries = m_editor->frame.menuBar()->actions();
    QCOMPARE(texts(entries), (QStringList {"&File", "&Options"}));
    QCOMPARE(entries[0]->objectName(), QStringLiteral("mnuFile"));
    QCOMPARE(entries[1]->objectName(), QStringLiteral("mnuOptions"));

    const QList<QAction *> file = entries[0]->menu()->actions();
    // Three commands, one separator and five recent-file slots make nine.
    QCOMPARE(file.size(), 9);
    QCOMPARE(texts(file.mid(0, 3)), (QStringList {"&New", "&Open", "E&xit"}));
    QCOMPARE(file[0]->objectName(), QStringLiteral("mnuFNew"));
    QCOMPARE(file[1]->objectName(), QStringLiteral("mnuFOpen"));
    QCOMPARE(file[2]->objectName(), QStringLiteral("mnuFExit"));
    QVERIFY(file[3]->isSeparator());
    QVERIFY(file[3]->isVisible());
    QCOMPARE(file[3]->objectName(), QStringLiteral("mnuSeparator"));
    // Slot i stands at position 4 + i, so the slots fill positions 4 to 8. Unused slots stay in
    // the menu but hidden.
    for (int i = 0; i < 5; ++i) {
        const QAction *item = file[4 + i];
        QCOMPARE(item->objectName(), QStringLiteral("mnuRecentFile"));
        QCOMPARE(item->property("index").toInt(), i);
        QVERIFY(!item->isVisible());
        QVERIFY(!item->isSeparator());
    }
    // An unused slot has the text "-" but is an ordinary item, as the isSeparator() check in the
    // loop shows.
    QCOMPARE(file[4]->text(), QStringLiteral("-"));
    QCOMPARE(m_editor->frame.recentItems().itemCaption(0), QStringLiteral("-"));
    // The frame's own New, Open and Exit have no keys; documentShortcutsGoneWithTheLastDocument
    // relies on this when it presses Ctrl+O and Ctrl+E.
    for (int i = 0; i < 3; ++i)
        QVERIFY(file[i]->shortcut().isEmpty());

    const QList<QAction *> options = entries[1]->menu()->actions();
    QCOMPARE(texts(options), (QStringList {"&Toolbar"}));
    QCOMPARE(options[0]->objectName(), QStringLiteral("mnuOToolbar"));
    QVERIFY(options[0]->isCheckable());
    QVERIFY(!options[0]->isChecked());
}

void FrameTest::toolbarOptionOnlyFlipsItsMark()
{
    m_editor->frame.mdiArea()->closeAllSubWindows();
    QVERIFY(m_editor->waitForNoDocuments());
    // The log, the menu entries and the child widgets are recorded first and compared after two
    // flips. The last two are lists of pointers, so a widget or action that was added, removed or
    // replaced makes them differ.
    const QStringList logBefore = m_editor->fakes.log.entries;
    const QList<QAction *> menusBefore = m_editor->frame.menuBar()->actions();
    const QList<QWidget *> childrenBefore = m_editor->frame.findChildren<QWidget *>();

    QAction *toolbar = m_editor->action(QStringLiteral("mnuOToolbar"));
    // trigger() acts as a choice from the menu and flips a checkable action; the second call
    // brings the mark back to off.
    toolbar->trigger();
    QVERIFY(toolbar->isChecked());
    toolbar->trigger();
    QVERIFY(!toolbar->isChecked());
    QTest::qWait(settleMs);

    QCOMPARE(m_editor->fakes.log.entries, logBefore);
    QCOMPARE(m_editor->frame.menuBar()->actions(), menusBefore);
    QCOMPARE(m_editor->frame.findChildren<QWidget *>(), childrenBefore);
    QCOMPARE(m_editor->documents().size(), 0);
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle);
}

// The number comes from a running count, not from how many windows are open: the start window and
// two new ones use 1 to 3, so the next is 4 although none is left.
void FrameTest::newAfterAllClosedContinuesTheNumbers()
{
    m_editor->fileNew();
    m_editor->fileNew();
    m_editor->frame.mdiArea()->closeAllSubWindows();
    QVERIFY(m_editor->waitForNoDocuments());

    m_editor->fileNew();
    DocumentWindow *document = m_editor->active();
    QVERIFY(document);
    QCOMPARE(document->caption(), QStringLiteral("Untitled:4"));
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle + QStringLiteral(" - [Untitled:4]"));
    QCOMPARE(m_editor->menuBarTexts(), (QStringList {"&File", "&Display", "FontName"}));
    QVERIFY(m_editor->subWindow(document)->isMaximized());
    // The new window gives the focus to its text through the event loop, hence the polling.
    QTRY_COMPARE(QApplication::focusWidget(), document->textControl());
}

void FrameTest::documentShortcuts_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    // The number of exits the fake process must have recorded after the key: 1 for Exit and 0 for
    // the others.
    QTest::addColumn<int>("exits");
    QTest::newRow("Open") << "mnuOpen" << QKeySequence(Qt::CTRL | Qt::Key_O) << 0;
    QTest::newRow("Save") << "mnuSave" << QKeySequence(Qt::CTRL | Qt::Key_S) << 0;
    QTest::newRow("Print") << "mnuPrint" << QKeySequence(Qt::CTRL | Qt::Key_P) << 0;
    QTest::newRow("Exit") << "mnuExit" << QKeySequence(Qt::CTRL | Qt::Key_E) << 1;
}

void FrameTest::documentShortcuts()
{
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    QFETCH(int, exits);
    DocumentWindow *document = m_editor->active();
    // press() sends to the focus widget, so the text must have the focus first; otherwise the
    // unchanged text below would prove nothing.
    QTRY_COMPARE(QApplication::focusWidget(), document->textControl());
    const QByteArray text = document->textControl()->text();
    QSignalSpy triggered(document->findChild<QAction *>(item), &QAction::triggered);

    press(keys);
    // Exactly one: Qt triggers no action when two enabled ones claim the same key in the same
    // context, so an ambiguous shortcut would leave this at 0.
    QCOMPARE(triggered.size(), 1);
    // The fake counts the exit instead of ending the process, so the test goes on after Ctrl+E.
    QCOMPARE(m_editor->fakes.process.exits, exits);
    // The key reached the menu item, not the text.
    QCOMPARE(document->textControl()->text(), text);
}

void FrameTest::exitShortcutWithSeveralDocuments()
{
    // Every window has its own Exit item; only the shown one answers, so the key is not ambiguous.
    m_editor->fileNew();
    m_editor->fileNew();
    const QList<DocumentWindow *> documents = m_editor->documents();
    // The middle of three windows is made active, so neither the first nor the last one answering
    // by default could pass.
    m_editor->frame.mdiArea()->setActiveSubWindow(m_editor->subWindow(documents[1]));
    QTRY_COMPARE(QApplication::focusWidget(), documents[1]->textControl());
    // QSignalSpy is a QObject and cannot be copied into a list, so the list holds shared pointers
    // to the spies.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (DocumentWindow *document : documents)
        spies << std::make_shared<QSignalSpy>(document->findChild<QAction *>(QStringLiteral("mnuExit")), &QAction::triggered);

    press(QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(m_editor->fakes.process.exits, 1);
    QCOMPARE(spies[0]->size(), 0);
    QCOMPARE(spies[1]->size(), 1);
    QCOMPARE(spies[2]->size(), 0);
}

void FrameTest::closeShortcutClosesOnlyTheActiveDocument()
{
    m_editor->fileNew();
    m_editor->fileNew();
    const QList<DocumentWindow *> documents = m_editor->documents();
    m_editor->frame.mdiArea()->setActiveSubWindow(m_editor->subWindow(documents[0]));
    QTRY_COMPARE(QApplication::focusWidget(), documents[0]->textControl());
    press(QKeySequence(Qt::CTRL | Qt::Key_F4));
    QTRY_COMPARE(m_editor->documents(), (QList<DocumentWindow *> {documents[1], documents[2]}));
    QCOMPARE(m_editor->program.documents().openDocuments().size(), 2);
    // documents[2] was in use before documents[0], but the next in opening order, documents[1],
    // takes over.
    QCOMPARE(m_editor->active(), documents[1]);
    QCOMPARE(m_editor->frame.windowTitle(), frameTitle + QStringLiteral(" - [Untitled:2]"));
}

void FrameTest::documentShortcutsGoneWithTheLastDocument()
{
    m_editor->frame.mdiArea()->closeAllSubWindows();
    QVERIFY(m_editor->waitForNoDocuments());
    QVERIFY(QTest::qWaitForWindowActive(&m_editor->frame));
    const QStringList logBefore = m_editor->fakes.log.entries;
    // Ctrl+F4 is pressed along with the menu keys, since closing must also do nothing when no
    // window is left.
    for (Qt::Key key : {Qt::Key_E, Qt::Key_O, Qt::Key_S, Qt::Key_P, Qt::Key_F4})
        press(QKeySequence(Qt::CTRL | key));
    // Nothing is expected to happen, so there is no state to poll for; the wait gives an unwanted
    // effect time to show.
    QTest::qWait(settleMs);
    QCOMPARE(m_editor->fakes.process.exits, 0);
    QCOMPARE(m_editor->documents().size(), 0);
    QCOMPARE(m_editor->fakes.log.entries, logBefore);
    QCOMPARE(m_editor->menuBarTexts(), (QStringList {"&File", "&Options"}));
}

// The icon theme's picture of the program takes the built-in one's place, but only once the window
// is on screen: the look-up waits until start-up has settled.
void FrameTest::themePictureReplacesTheBuiltInOnceOnScreen()
{
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    const QString theme = themes.filePath(QStringLiteral("hicolor"));
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/48x48/apps")));
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // Qt looks only in the subfolders that the index names under Directories, so the entry has to
    // match the folder made above.
    index.write("[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    // Closing writes the buffered text to disk before Qt reads the theme.
    index.close();
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(theme + QStringLiteral("/48x48/apps/test.velloran.png")));
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    // The search paths and the theme name apply to the whole process. The guard puts them back on
    // each way out, including the early return of a failed check.
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
    });
    // The built-in picture is 16 pixels wide and the theme's 48, so availableSizes() tells which
    // of them the window has.
    QPixmap builtIn(16, 16);
    builtIn.fill(Qt::red);
    QWidget window;
    window.setWindowIcon(QIcon(builtIn));
    ThemeIcon themed(window, QStringLiteral("test.velloran"));

    // Twice the delay passes while the window is hidden. A timer running from construction would
    // have ended by now and replaced the icon, so the 16-pixel size shows that the wait begins
    // only with the window on screen.
    QTest::qWait(2 * ThemeIcon::DelayMillis);
    QCOMPARE(window.windowIcon().availableSizes(), (QList<QSize> {QSize(16, 16)}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.windowIcon().availableSizes(), (QList<QSize> {QSize(48, 48)}));
    // The picture becomes the icon of the whole application too, not just of this window.
    QCOMPARE(QApplication::windowIcon().availableSizes(), (QList<QSize> {QSize(48, 48)}));
}

QTEST_MAIN(FrameTest)
#include "tst_frame.moc"
