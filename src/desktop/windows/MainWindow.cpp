#include "MainWindow.h"

#include "AfterExposed.h"
#include "DocumentWindow.h"
#include "FileMenu.h"
#include "desktop/widgets/Pictures.h"
#include "core/ProductNames.h"
#include "core/commands/ObjectNames.h"
#include "desktop/adapters/RecentFileMenuItems.h"
#include "Twips.h"
#include "core/ports/ProgramEvents.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <xcb/xcb.h>

MainWindow::MainWindow(const StatusTicker &ticker, PrintDialog &printDialog)
    : m_ticker(ticker), m_printDialog(printDialog), m_area(new QMdiArea(this)), m_afterExposed(new AfterExposed(*this))
{
    setObjectName(ObjectNames::frmMDI);
    setWindowTitle(ProductNames::frameCaption);
    setWindowIcon(Pictures::icon("app"));
    m_area->setObjectName(ObjectNames::mdiArea);
    // The workspace colour of the desktop's palette.
    m_area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_area);
    setGeometry(Twips::toPixelsX(975, *this), Twips::toPixelsY(2205, *this), Twips::toPixelsX(7740, *this),
                Twips::toPixelsY(3495, *this));
    createMenus();
    createCloseShortcut();
    connect(m_area, &QMdiArea::subWindowActivated, this, &MainWindow::showActiveMenus);
}

MainWindow::~MainWindow()
{
    // The document windows go with the area after this object's own members are gone; nothing
    // they or the area signal on the way may reach it.
    disconnect(m_area, nullptr, this, nullptr);
    for (QObject *child : m_area->findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

void MainWindow::createMenus()
{
    auto *file = new QMenu(QStringLiteral("&File"), this);
    file->setObjectName(ObjectNames::mnuFile);
    file->menuAction()->setObjectName(ObjectNames::mnuFile);
    // The separator before the recent files shows even as the menu's last visible item.
    file->setSeparatorsCollapsible(false);
    FileMenu::addItems(*file, CommandTable::frameFileMenu(), [this](Command command) { m_events->run(command, nullptr); });
    file->addSeparator()->setObjectName(ObjectNames::mnuSeparator);
    m_recentItems = std::make_unique<RecentFileMenuItems>(*file, [this](int index) { m_events->reopenRecent(index); });

    auto *options = new QMenu(QStringLiteral("&Options"), this);
    options->setObjectName(ObjectNames::mnuOptions);
    options->menuAction()->setObjectName(ObjectNames::mnuOptions);
    // The Toolbar item only flips its own check mark; there is no frame toolbar to show or hide.
    QAction *toolbar = options->addAction(QStringLiteral("&Toolbar"));
    toolbar->setObjectName(ObjectNames::mnuOToolbar);
    toolbar->setCheckable(true);
    toolbar->setChecked(false);

    m_ownMenus = {file->menuAction(), options->menuAction()};
}

RecentFileMenuItems &MainWindow::recentItems() const
{
    return *m_recentItems;
}

void MainWindow::createCloseShortcut()
{
    // Document windows have no close button or window menu; these keys close the active one.
    auto *close = new QAction(this);
    close->setObjectName(ObjectNames::closeDocument);
    close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)});
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, m_area, &QMdiArea::closeActiveSubWindow);
    addAction(close);
}

void MainWindow::showMaximized()
{
    QMainWindow::showMaximized();
}

void MainWindow::afterShown(std::function<void()> work)
{
    m_afterExposed->run(std::move(work));
}

// The menu bar is made once the frame is mapped: laid out, it is the first widget to need a font,
// and the first font is the longest step of start-up. The window manager places and frames the
// window meanwhile, and the bar is in place before the first paint.
void MainWindow::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    if (visible && !m_menuBarMade) {
        m_menuBarMade = true;
        // The map request goes out now, not with the next request that needs an answer.
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr)
            xcb_flush(connection);
        showActiveMenus();
        menuBar()->show();
    }
}

Document *MainWindow::createDocument()
{
    auto *window = new DocumentWindow(*m_events, m_ticker, m_printDialog);
    auto *sub = new QMdiSubWindow(m_area, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->setWidget(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setSystemMenu(nullptr);
    m_area->addSubWindow(sub);
    connect(window, &DocumentWindow::captionChanged, this, &MainWindow::updateTitle);
    // A window can become active before it is maximized; the title follows its state too.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, &MainWindow::updateTitle);
    // Closing the last window leaves the frame's own menus on the bar.
    connect(sub, &QObject::destroyed, this, &MainWindow::showActiveMenus, Qt::QueuedConnection);
    return window;
}

DocumentWindow *MainWindow::activeDocumentWindow() const
{
    QMdiSubWindow *sub = m_area->currentSubWindow();
    // When another program takes the focus the area lets go of its window before the frame hears
    // it is inactive, and names none meanwhile: the window last active still holds the document.
    if (!sub && !m_area->subWindowList().isEmpty())
        sub = m_area->subWindowList(QMdiArea::ActivationHistoryOrder).constLast();
    return sub ? qobject_cast<DocumentWindow *>(sub->widget()) : nullptr;
}

Document *MainWindow::activeDocument() const
{
    return activeDocumentWindow();
}

void MainWindow::activate(Document &document)
{
    for (QMdiSubWindow *sub : m_area->subWindowList()) {
        if (static_cast<Document *>(qobject_cast<DocumentWindow *>(sub->widget())) == &document)
            m_area->setActiveSubWindow(sub);
    }
}

void MainWindow::showActiveMenus()
{
    DocumentWindow *active = activeDocumentWindow();
    const QList<QAction *> wanted = active ? active->menuBarActions() : m_ownMenus;
    // Before the frame is first shown there is no bar yet; it is filled when made.
    if (m_menuBarMade && wanted != m_shownMenus) {
        // clear() deletes nothing: each window keeps its menus and they are only swapped.
        menuBar()->clear();
        for (QAction *action : wanted)
            menuBar()->addAction(action);
        m_shownMenus = wanted;
    }
    updateTitle();
}

void MainWindow::updateTitle()
{
    const DocumentWindow *active = activeDocumentWindow();
    const bool named = active && active->parentWidget()->isMaximized() && !active->caption().isEmpty();
    const QString title = named ? ProductNames::frameCaption + QStringLiteral(" - [") + active->caption() + QLatin1Char(']') : ProductNames::frameCaption;
    // Qt takes "[*]" in a title for its modified mark and shows "[*][*]" as "[*]": doubled, a caption
    // such as /tmp/a[*]b.htm shows as it is. The whole title is escaped, since the closing bracket
    // can complete a "[*" at the caption's end.
    setWindowTitle(QString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_events && !m_events->exitProgram()) {
        event->ignore();
        return;
    }
    event->accept();
}
