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
