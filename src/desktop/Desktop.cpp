/*
 * Builds the program in dependency order and takes it down in reverse. The constructor picks or
 * makes a frame, fills a Platform with the caller's parts or new ones, builds the Program on it,
 * and only then connects what reports to the Program: the frame's events, session management and
 * stop signals. Parts made here go through make(), which records them in m_made; the other
 * pointers only refer to them, and the caller's parts are never owned.
 */
#include "Desktop.h"

#include "system/posix/LocalFileSystem.h"
#include "system/posix/LocalFolders.h"
#include "system/posix/LocalRecoveryStore.h"
#include "system/posix/StopSignals.h"
#include "desktop/adapters/QtFileDialog.h"
#include "desktop/adapters/QtMessageBox.h"
#include "desktop/adapters/QtMousePointer.h"
#include "desktop/adapters/QtPrintDialog.h"
#include "desktop/adapters/QtPrinter.h"
#include "desktop/adapters/QtProcess.h"
#include "desktop/adapters/QtSessionManagement.h"
#include "desktop/adapters/QtSettingsStore.h"
#include "desktop/adapters/QtTranslation.h"
#include "desktop/adapters/X11KeyLockState.h"
#include "desktop/widgets/KeptStandardIcons.h"
#include "desktop/widgets/StatusTicker.h"
#include "desktop/windows/MainWindow.h"
#include "desktop/windows/ThemeIcon.h"

#include <QtGlobal>

// Each part has its own heap object, so the reference returned stays valid when m_made grows. The
// shared_ptr<void> remembers how to destroy a Part.
template<class Part, class... Arguments> Part &Desktop::make(Arguments &&...arguments)
{
    auto part = std::make_shared<Part>(std::forward<Arguments>(arguments)...);
    m_made.push_back(part);
    return *part;
}

Desktop::Desktop(const DesktopOptions &options)
{
    // Before any window, so that every word Qt gives them is in the user's language.
    make<QtTranslation>();
    KeptStandardIcons::install();
    // This must precede wirePlatform(), whose default file dialog and message boxes need
    // m_mainWindow set.
    const DesktopOptions::Frame frame = options.frame ? *options.frame : makeMainWindow(options);
    // Platform consists of references and cannot be assigned, so it is constructed in place.
    m_platform.emplace(wirePlatform(options, frame));
    m_program = &make<Program>(*m_platform);
    if (frame.setEvents)
        frame.setEvents(*m_program);
    // Made after the Program, these ties are destroyed before it.
    if (options.sessionManagement)
        make<QtSessionManagement>(*m_program);
    if (options.stopSignals)
        make<StopSignals>(*m_program);
}

// A vector's own destructor guarantees no such order, hence the explicit popping from the back.
Desktop::~Desktop()
{
    // Each part goes before the parts it was handed.
    while (!m_made.empty())
        m_made.pop_back();
}

DesktopOptions::Frame Desktop::makeMainWindow(const DesktopOptions &options)
{
    const KeyLockState &keyLocks = options.keyLocks ? *options.keyLocks : make<X11KeyLockState>();
    m_ticker = &make<StatusTicker>(keyLocks);
    // With the default dialog, qtPrinter() records the printer first, so it outlives the dialog.
    PrintDialog &printDialog = options.printDialog ? *options.printDialog : make<QtPrintDialog>(qtPrinter());
    MainWindow &window = make<MainWindow>(*m_ticker, printDialog);
    m_mainWindow = &window;
    if (options.themeIcon)
        make<ThemeIcon>(window, QStringLiteral(VELLORAN_APP_ID));
    return {window, window.recentItems(), [&window](ProgramEvents &events) { window.setEvents(events); }};
}

Platform Desktop::wirePlatform(const DesktopOptions &options, const DesktopOptions::Frame &frame)
{
    // A braced list is evaluated in order: the parts are made in the order they are listed.
    return Platform {
        frame.frame,
        options.fileDialog ? *options.fileDialog : make<QtFileDialog>(mainWindow()),
        options.files ? *options.files : make<LocalFileSystem>(),
        options.folders ? *options.folders : make<LocalFolders>(),
        options.messages ? *options.messages : make<QtMessageBox>(mainWindow()),
        options.pointer ? *options.pointer : make<QtMousePointer>(),
        options.printer ? *options.printer : qtPrinter(),
        options.process ? *options.process : make<QtProcess>(),
        frame.recentItems,
        options.settings ? *options.settings : make<QtSettingsStore>(),
        options.recovery ? *options.recovery : make<LocalRecoveryStore>(LocalRecoveryStore::defaultFolder()),
    };
}

MainWindow &Desktop::mainWindow() const
{
    // qFatal ends the program, so the null pointer is never dereferenced.
    if (!m_mainWindow)
        qFatal("The desktop has no main window: a frame of the caller's own was given");
    return *m_mainWindow;
}

const StatusTicker &Desktop::ticker() const
{
    if (!m_ticker)
        qFatal("The desktop has no status ticker: a frame of the caller's own was given");
    return *m_ticker;
}

QtPrinter &Desktop::qtPrinter()
{
    // Later calls return the same printer, so the default print dialog and the Platform share it.
    if (!m_qtPrinter)
        m_qtPrinter = &make<QtPrinter>();
    return *m_qtPrinter;
}
