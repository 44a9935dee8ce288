#include "FileListCell.h"

#include <QHeaderView>
#include <QTreeView>

FileListCell::FileListCell(QTreeView *view, const QModelIndex &index) : m_view(view), m_index(index) {}

FileListCell::FileListCell(QTreeView *view, int section) : m_view(view), m_section(section) {}

bool FileListCell::isValid() const
{
    if (!m_view || !m_view->model())
        return false;
    return isHeader() ? m_section < m_view->model()->columnCount() : m_index.isValid();
}

QAccessibleInterface *FileListCell::parent() const
{
    return QAccessible::queryAccessibleInterface(m_view.data());
}

QString FileListCell::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    const QAbstractItemModel *model = m_view->model();
    const auto data = [&](int role) {
        return isHeader() ? model->headerData(m_section, Qt::Horizontal, role) : m_index.data(role);
    };
    if (t == QAccessible::Name) {
        const QString accessible = data(Qt::AccessibleTextRole).toString();
        return accessible.isEmpty() ? data(Qt::DisplayRole).toString() : accessible;
    }
    if (t == QAccessible::Description)
        return data(Qt::AccessibleDescriptionRole).toString();
    return {};
}

QRect FileListCell::rect() const
{
    if (!isValid())
        return {};
    if (isHeader())
        return headerRect();
    QRect r = m_view->visualRect(m_index);
    if (!r.isNull())
        r.translate(m_view->viewport()->mapTo(m_view.data(), QPoint(0, 0)) + m_view->mapToGlobal(QPoint(0, 0)));
    return r;
}

QRect FileListCell::headerRect() const
{
    const QHeaderView *header = m_view->header();
    const QPoint zero = header->mapToGlobal(QPoint(0, 0));
    return QRect(zero.x() + header->sectionPosition(m_section), zero.y(), header->sectionSize(m_section), header->height());
}

QAccessible::Role FileListCell::role() const
{
    return isHeader() ? QAccessible::ColumnHeader : QAccessible::TreeItem;
}

QAccessible::State FileListCell::state() const
{
    QAccessible::State st;
    if (!isValid())
        return st;
    if (isHeader())
        return headerState();
    const QRect viewRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
    st.invisible = !viewRect.intersects(rect());
    const QItemSelectionModel *selection = m_view->selectionModel();
    st.selected = selection->isSelected(m_index);
    st.focused = selection->currentIndex() == m_index;
    st.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    if (m_index.flags() & Qt::ItemIsSelectable) {
        st.selectable = true;
        st.focusable = true;
        st.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
        st.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    st.expandable = m_view->model()->hasChildren(m_index);
    st.expanded = m_view->isExpanded(m_index);
    return st;
}

QAccessible::State FileListCell::headerState() const
{
    QAccessible::State st;
    const QHeaderView *header = m_view->header();
    st.invisible = !header->testAttribute(Qt::WA_WState_Visible);
    st.disabled = !header->isEnabled();
    return st;
}

void *FileListCell::interface_cast(QAccessible::InterfaceType t)
{
    if (isHeader())
        return nullptr;
    if (t == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

bool FileListCell::isSelected() const
{
    return isValid() && !isHeader() && m_view->selectionModel()->isSelected(m_index);
}

QList<QAccessibleInterface *> FileListCell::columnHeaderCells() const
{
    QAccessibleInterface *list = table();
    if (!list || !isValid() || isHeader())
        return {};
    return {list->child(m_index.column())};
}

int FileListCell::columnIndex() const
{
    return isHeader() ? m_section : m_index.column();
}

int FileListCell::rowIndex() const
{
    return isHeader() ? -1 : m_index.row();
}

QStringList FileListCell::actionNames() const
{
    return {toggleAction()};
}

void FileListCell::doAction(const QString &actionName)
{
    QAccessibleInterface *list = table();
    if (actionName != toggleAction() || !list || !list->tableInterface() || !isValid())
        return;
    // The list selects whole rows, one at a time, as the view itself does.
    if (isSelected())
        list->tableInterface()->unselectRow(m_index.row());
    else
        list->tableInterface()->selectRow(m_index.row());
}
