#pragma once

#include "core/ports/DocumentFrame.h"
#include "desktop/adapters/RecentFileMenuItems.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class DocumentWindow;
class PrintDialog;
class ProgramEvents;
class QMdiArea;
class QMdiSubWindow;
class StatusTicker;

// The frame: a multiple-document area holding the document windows, and a menu bar that shows
// the active document window's menus, or the frame's own File and Options while none is open.
class AfterExposed;

class MainWindow : public QMainWindow, public DocumentFrame
{
    Q_OBJECT

public:
    MainWindow(const StatusTicker &ticker, PrintDialog &printDialog);
    ~MainWindow() override;

    // The logic that the menus and windows report to; set once, before the program starts.
    void setEvents(ProgramEvents &events) { m_events = &events; }

    void showMaximized() override;
    void afterShown(std::function<void()> work) override;
    void setVisible(bool visible) override;
    Document *createDocument() override;
    Document *activeDocument() const override;
    void activate(Document &document) override;

    // The recent-file items of the frame's File menu.
    RecentFileMenuItems &recentItems() const;

    QMdiArea *mdiArea() const { return m_area; }
    DocumentWindow *activeDocumentWindow() const;
    QList<QAction *> ownMenuBarActions() const { return m_ownMenus; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void createCloseShortcut();
    void showActiveMenus();
    void updateTitle();

    const StatusTicker &m_ticker;
    PrintDialog &m_printDialog;
    ProgramEvents *m_events = nullptr;
    QMdiArea *m_area;
    QList<QAction *> m_ownMenus;
    std::unique_ptr<RecentFileMenuItems> m_recentItems;
    QList<QAction *> m_shownMenus;
    bool m_menuBarMade = false;
    AfterExposed *m_afterExposed;
};
