/*
 * A flat list model of names, replaced as a whole by setNames(), in which folders are marked by an
 * icon and a trailing slash.
 */
#include "CompletionList.h"

CompletionList::CompletionList(QIcon folderIcon, QObject *parent)
    : QAbstractListModel(parent), m_folderIcon(std::move(folderIcon))
{
}

void CompletionList::setNames(std::vector<Name> names)
{
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

int CompletionList::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant CompletionList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Name &entry = nameAt(index.row());
    // A folder "src" reads "src/", both shown and completed.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return entry.folder ? entry.name + QLatin1Char('/') : entry.name;
    if (role == Qt::DecorationRole && entry.folder)
        return m_folderIcon;
    return {};
}
