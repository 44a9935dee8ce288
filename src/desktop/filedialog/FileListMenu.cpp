#include "FileListMenu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {

// Qt's own file dialog's words for the same items, in every language Qt speaks.
QString qtWords(const char *text)
{
    return QCoreApplication::translate("QFileDialog", text);
}

} // namespace

FileListMenu::FileListMenu(QAbstractItemView *view, QWidget *dialog) : QObject(dialog), m_view(view)
{
    m_menu = new QMenu(dialog);
    m_newFolder = m_menu->addAction(qtWords("&New Folder"));
    m_hidden = m_menu->addAction(qtWords("Show &hidden files"));
    m_hidden->setCheckable(true);
    m_hidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // In the dialog, wherever its focus is, as the menu says.
    m_hidden->setShortcutContext(Qt::WindowShortcut);
    dialog->addAction(m_hidden);
    connect(m_newFolder, &QAction::triggered, this, &FileListMenu::newFolderWanted);
    connect(m_hidden, &QAction::toggled, this, &FileListMenu::hiddenShownChanged);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &FileListMenu::showAt);
}

void FileListMenu::setNewFolderEnabled(bool enabled)
{
    m_newFolder->setEnabled(enabled);
}

void FileListMenu::showAt(const QPoint &at)
{
    m_menu->popup(m_view->viewport()->mapToGlobal(at));
}
