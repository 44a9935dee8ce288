#pragma once

#include "core/ports/Document.h"

#include <QList>
#include <QWidget>

class ProgramEvents;
class PrintDialog;
class QAction;
class ScintillaTextArea;
class StatusTicker;
class DocumentStatusBar;
class TagToolbar;

// The window of one document: tag toolbar, text area, status bar and its own menu bar, which
// the frame shows in place of its own while this window is active.
class DocumentWindow : public QWidget, public Document
{
    Q_OBJECT

public:
    DocumentWindow(ProgramEvents &events, const StatusTicker &ticker, PrintDialog &printDialog,
                   QWidget *parent = nullptr);

    TextArea &textArea() override;
    PrintDialog &printDialog() override;
    QString caption() const override;
    void setCaption(const QString &caption) override;
    void show() override;
    bool isModified() const override;
    void setModified(bool modified) override;
    QString filePath() const override { return m_filePath; }
    void setFilePath(const QString &path) override { m_filePath = path; }
    std::optional<FileSeen> fileSeen() const override { return m_fileSeen; }
    void setFileSeen(const std::optional<FileSeen> &seen) override { m_fileSeen = seen; }

    ScintillaTextArea *textControl() const { return m_text; }
    TagToolbar *toolbar() const { return m_toolbar; }
    DocumentStatusBar *statusBar() const { return m_status; }
    // The entries of this window's menu bar, left to right.
    QList<QAction *> menuBarActions() const { return m_menuBar; }

signals:
    void captionChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Files dropped on the toolbar or the status bar open as on the text area.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createMenus();
    void createPaneKeys();
    void switchPane();
    void subWindowStateChanged(Qt::WindowStates before, Qt::WindowStates now);
    void layOut();
    void openDropped(const QStringList &paths);

    ProgramEvents &m_events;
    PrintDialog &m_printDialog;
    TagToolbar *m_toolbar;
    ScintillaTextArea *m_text;
    DocumentStatusBar *m_status;
    QList<QAction *> m_menuBar;
    QString m_caption;
    QString m_filePath;
    std::optional<FileSeen> m_fileSeen;
    // Changed by the program's word, not by an edit (a recovered text), until the next save.
    bool m_markedModified = false;
};
