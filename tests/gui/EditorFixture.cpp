#include "EditorFixture.h"

#include "platform/qt/ScintillaTextArea.h"
#include "ui/DocumentWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>

EditorFixture::EditorFixture(std::optional<KeyLockState::Locks> locks)
    : keyLocks(locks), ticker(keyLocks), printDialog(fakes.log), frame(ticker, printDialog),
      program(Platform {frame, fakes.fileDialog, fakes.files, fakes.messages, fakes.pointer, fakes.printer,
                        fakes.process, frame, fakes.settings})
{
    frame.setEvents(program);
}

bool EditorFixture::start()
{
    program.startUp();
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
    return QTest::qWaitFor([this] {
        return frame.findChildren<DocumentWindow *>().isEmpty() && frame.menuBar()->actions() == frame.ownMenuBarActions();
    });
}
