#pragma once

#include "FakePlatform.h"
#include "app/Program.h"
#include "platform/KeyLockState.h"
#include "ui/MainWindow.h"
#include "ui/StatusTicker.h"

#include <QList>
#include <QStringList>

class DocumentWindow;
class QAction;
class QMdiSubWindow;
class ScintillaTextArea;

// Caps Lock and Num Lock as a test sets them; nothing means they cannot be read.
class FakeKeyLockState : public KeyLockState
{
public:
    explicit FakeKeyLockState(std::optional<Locks> state) : locks(state) {}
    std::optional<Locks> read() const override { return locks; }

    std::optional<Locks> locks;
};

// The editor as main() wires it: the real frame, document windows and text areas, with fakes
// for what would block on a dialog, print, touch the user's settings or end the process.
// Members are destroyed in the reverse of main()'s order of construction, as there.
class EditorFixture
{
public:
    explicit EditorFixture(std::optional<KeyLockState::Locks> locks = KeyLockState::Locks {});

    // Runs the program's start-up and waits until the frame is shown and active.
    bool start();

    QList<DocumentWindow *> documents() const;  // in the order they were created
    DocumentWindow *active() const;
    QMdiSubWindow *subWindow(const DocumentWindow *document) const;
    ScintillaTextArea *activeText() const;
    QAction *action(const QString &objectName) const;
    QStringList menuBarTexts() const;
    // Triggers the frame's File > New, shown or not.
    void fileNew();
    // Waits until every document window has gone and the menu bar shows the frame's own menus.
    bool waitForNoDocuments();

    FakePlatform fakes;
    FakeKeyLockState keyLocks;
    StatusTicker ticker;
    FakePrintDialog printDialog;
    MainWindow frame;
    Program program;
};
