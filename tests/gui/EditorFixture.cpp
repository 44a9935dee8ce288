/*
 * Builds the editor for the GUI tests and gives them handles to its windows, menus and actions.
 * The constructor hands fakes to the desktop, start() runs the start-up and waits for the frame,
 * and the lookups after that read the live window tree on each call, so nothing they return is
 * cached. WindowWatcher serves tests that block in a modal dialog: its timer keeps polling inside
 * the dialog's event loop, so it must exist before the dialog is opened.
 */
#include "EditorFixture.h"

#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>

// A null store, file system or folders falls back to the fake one. The desktop is given the
// addresses of members, so those have to be declared before it, and the three references are taken
// from the desktop once it is built.
EditorFixture::EditorFixture(std::optional<KeyLockState::Locks> locks, SettingsStore *settings, FileSystem *files,
                             Folders *folders)
    : keyLocks(locks), printDialog(fakes.log),
      desktop(DesktopOptions {.fileDialog = &fakes.fileDialog,
                              .files = files ? files : &fakes.files,
                              .folders = folders ? folders : &fakes.folders,
                              .keyLocks = &keyLocks,
                              .messages = &fakes.messages,
                              .pointer = &fakes.pointer,
                              .printDialog = &printDialog,
                              .printer = &fakes.printer,
                              .process = &fakes.process,
                              .settings = settings ? settings : &fakes.settings,
                              .recovery = &fakes.recovery,
                              .sessionManagement = false,
                              .stopSignals = false,
                              .themeIcon = false}),
      ticker(desktop.ticker()), frame(desktop.mainWindow()), program(desktop.program())
{
}

QFont asTheTextAreaBuildsIt(const QFont &font)
{
    QFont rebuilt;
    // The font passed in must be sized in points: for one sized in pixels pointSizeF() gives -1.
    rebuilt.setFamily(font.family());
    rebuilt.setPointSizeF(font.pointSizeF());
    rebuilt.setWeight(font.weight());
    return rebuilt;
}

QFont pageFont(const ScintillaTextArea &text)
{
    const unsigned long pageStyle = 0; // the style every character of the page has
    const long familyLength =
        text.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, pageStyle, static_cast<char *>(nullptr));
    // The first call has no buffer and only returns the length, without the terminating zero; the
    // second fills the buffer, and truncating drops the zero again.
    QByteArray family(familyLength + 1, '\0'); // with room for the terminating zero it writes
    text.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, pageStyle, family.data());
    family.truncate(familyLength);
    QFont font;
    font.setFamily(QString::fromUtf8(family));
    // The size comes in hundredths of a point, so 1050 becomes 10.5.
    font.setPointSizeF(text.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, pageStyle) / 100.0);
    // QScintilla keeps the font's own weight there, negated.
    font.setWeight(QFont::Weight(-text.SendScintilla(QsciScintillaBase::SCI_STYLEGETWEIGHT, pageStyle)));
    return font;
}

bool EditorFixture::start()
{
    program.startUp();
    // Success also takes an open document, so tests may use active() after a true result.
    return QTest::qWaitForWindowActive(&frame) && active() != nullptr;
}

QList<DocumentWindow *> EditorFixture::documents() const
{
    QList<DocumentWindow *> list;
    for (QMdiSubWindow *sub : frame.mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *document = qobject_cast<DocumentWindow *>(sub->widget()))
            list << document;
    }
    return list;
}

DocumentWindow *EditorFixture::active() const
{
    return frame.activeDocumentWindow();
}

QMdiSubWindow *EditorFixture::subWindow(const DocumentWindow *document) const
{
    return document ? qobject_cast<QMdiSubWindow *>(document->parentWidget()) : nullptr;
}

ScintillaTextArea *EditorFixture::activeText() const
{
    DocumentWindow *document = active();
    return document ? document->textControl() : nullptr;
}

QAction *EditorFixture::action(const QString &objectName) const
{
    return frame.findChild<QAction *>(objectName);
}

QStringList EditorFixture::menuBarTexts() const
{
    QStringList texts;
    for (const QAction *entry : frame.menuBar()->actions())
        texts << entry->text();
    return texts;
}

void EditorFixture::fileNew()
{
    if (QAction *item = action(QStringLiteral("mnuFNew")))
        item->trigger();
}

bool EditorFixture::waitForNoDocuments()
{
    // Compares the actions themselves and their order, so a menu bar that still carries a
    // document's menus keeps the wait going.
    return QTest::qWaitFor([this] {
        return frame.findChildren<DocumentWindow *>().isEmpty() && frame.menuBar()->actions() == frame.ownMenuBarActions();
    });
}

WindowWatcher::WindowWatcher(Finder find, Action act) : m_find(std::move(find)), m_act(std::move(act))
{
    connect(&m_timer, &QTimer::timeout, this, &WindowWatcher::poll);
    m_timer.start(10);
}

QWidget *WindowWatcher::activeWindow(const QString &objectName)
{
    QWidget *window = QApplication::activeWindow();
    return window && window->objectName() == objectName ? window : nullptr;
}

void WindowWatcher::poll()
{
    if (QWidget *window = m_find()) {
        // Stopped before acting, since the action may run an event loop of its own, in which the
        // timer would otherwise act a second time.
        m_timer.stop();
        m_act(window);
        return;
    }
    // A safety net against a test that waits forever, not a measure of time.
    if (++m_polls > 3000) {
        // At 10 ms a poll, this is reached after about 30 seconds.
        m_timer.stop();
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    }
}
