#include "FileListView.h"

#include "FileListAccessible.h"

#include <QAccessible>

namespace {

QAccessibleInterface *fileListFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(FileListView::staticMetaObject.className()) && object->isWidgetType())
        return new FileListAccessible(static_cast<FileListView *>(object));
    return nullptr;
}

} // namespace

FileListView::FileListView(QWidget *parent) : QTreeView(parent)
{
    // Qt's own tree interface makes a new cell on every question and keeps them all.
    static const bool installed = (QAccessible::installFactory(&fileListFactory), true);
    Q_UNUSED(installed);
}

void FileListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The tree's own step only repaints whole rows, which this list does not draw, and tells a
    // screen reader; the row a typed name picks is told once the list has the focus.
    if (hasFocus())
        QTreeView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}
