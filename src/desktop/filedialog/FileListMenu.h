#pragma once

#include <QObject>

class QAbstractItemView;
class QAction;
class QMenu;
class QPoint;
class QWidget;

// The file list's context menu: New Folder, and Show hidden files, which Ctrl+H also turns on
// and off anywhere in the dialog. Hidden files show for this dialog alone: nothing is kept.
class FileListMenu : public QObject
{
    Q_OBJECT

public:
    FileListMenu(QAbstractItemView *view, QWidget *dialog);

    void setNewFolderEnabled(bool enabled);
    QAction *newFolderAction() const { return m_newFolder; }
    QAction *hiddenAction() const { return m_hidden; }

signals:
    void newFolderWanted();
    void hiddenShownChanged(bool shown);

private:
    void showAt(const QPoint &at);

    QAbstractItemView *const m_view;
    QMenu *m_menu = nullptr;
    QAction *m_newFolder = nullptr;
    QAction *m_hidden = nullptr;
};
