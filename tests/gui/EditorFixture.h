#pragma once

#include "FakePlatform.h"
#include "core/app/Program.h"
#include "core/ports/KeyLockState.h"
#include "desktop/Desktop.h"
#include "desktop/windows/MainWindow.h"
#include "desktop/widgets/StatusTicker.h"

#include <QApplication>
#include <QFont>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class DocumentWindow;
class QAction;
class QMdiSubWindow;
class ScintillaTextArea;
class FileSystem;
class Folders;
class SettingsStore;

// How long a check that nothing happened gives a late effect (a posted event, a timer) to show.
constexpr int settleMs = 200;

// The font the text area draws with when given `font`: it builds its own from the family, size
// and weight alone, on top of the desktop's font.
QFont asTheTextAreaBuildsIt(const QFont &font);

// The font the text area draws its page in, read back from the editor's style for the page's
// characters, built as the text area builds its fonts.
QFont pageFont(const ScintillaTextArea &text);

// Caps Lock and Num Lock as a test sets them; nothing means they cannot be read.
class FakeKeyLockState : public KeyLockState
{
public:
    explicit FakeKeyLockState(std::optional<Locks> state) : locks(state) {}
    std::optional<Locks> read() const override { return locks; }

    std::optional<Locks> locks;
};

// The editor as main() wires it: the real frame, document windows and text areas, with fakes
// for what would block on a dialog, print, touch the user's settings or end the process, and
// neither the session manager's nor the stop signals' ties nor the theme's icon.
class EditorFixture
{
public:
    // The settings store is the fake one unless a test hands in another (the real one, say).
    explicit EditorFixture(std::optional<KeyLockState::Locks> locks = KeyLockState::Locks {},
                           SettingsStore *settings = nullptr, FileSystem *files = nullptr, Folders *folders = nullptr);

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
    FakePrintDialog printDialog;
    Desktop desktop;
    const StatusTicker &ticker;
    MainWindow &frame;
    Program &program;
};

// Acts once on a window that a modal dialog puts on screen, from inside that dialog's own event
// loop. Should the window never come, the modal widget is rejected so that the test fails, not hangs.
class WindowWatcher : public QObject
{
public:
    using Finder = std::function<QWidget *()>;
    using Action = std::function<void(QWidget *)>;

    WindowWatcher(Finder find, Action act);

    // The active window if it has that object name: a person types into a dialog once it is
    // active, and Qt's file dialog does not take a typed name reliably before then.
    static QWidget *activeWindow(const QString &objectName);
    template<class T> static T *activeWindow() { return qobject_cast<T *>(QApplication::activeWindow()); }

private:
    void poll();

    Finder m_find;
    Action m_act;
    QTimer m_timer;
    int m_polls = 0;
};
