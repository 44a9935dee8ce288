/*
 * Presents the file list to a screen reader as a table, with the header as a first row of cells
 * above the entries. A cell is known by one number, (row + 1) * columns + column, and is made when
 * first asked for. m_cells keeps the ids under which the cells are registered with Qt, by that
 * number. Changes in the model drop cells that are no longer valid, and child checks that a kept
 * cell still sits where its number says.
 */
#include "FileListAccessible.h"

#include "FileListCell.h"

#include <QHeaderView>
#include <QTreeView>

FileListAccessible::FileListAccessible(QTreeView *view) : QAccessibleWidget(view, QAccessible::Tree)
{
    // Told by the model itself, not only by the events Qt sends while a screen reader listens.
    const QAbstractItemModel *model = view->model();
    // Only the model the view has at this moment is watched, so the view must be given its model
    // before this object is made.
    if (!model)
        return;
    const auto dropStale = [this] { dropCells(true); };
    // This class is no QObject, so m_modelWatch stands as the receiver and the connections end
    // when it is deleted. A reset leaves no index valid, so here every cell goes.
    QObject::connect(model, &QAbstractItemModel::modelReset, m_modelWatch.get(), [this] { dropCells(false); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, m_modelWatch.get(), dropStale);
    QObject::connect(model, &QAbstractItemModel::columnsRemoved, m_modelWatch.get(), dropStale);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, m_modelWatch.get(), dropStale);
}

FileListAccessible::~FileListAccessible()
{
    // Registered cells belong to Qt's cache, not to m_cells; emptying the map alone would leave
    // them there.
    dropCells(false);
}

QTreeView *FileListAccessible::view() const
{
    // The constructor takes nothing but a QTreeView, which is what makes this cast hold.
    return static_cast<QTreeView *>(widget());
}

int FileListAccessible::columnCount() const
{
    return view()->model() ? view()->model()->columnCount(view()->rootIndex()) : 0;
}

int FileListAccessible::rowCount() const
{
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

int FileListAccessible::childCount() const
{
    // Three entries in four columns give 16 children: 0 to 3 are the header, 4 to 15 the entries.
    return (rowCount() + 1) * columnCount();
}

QAccessibleInterface *FileListAccessible::child(int logicalIndex) const
{
    const int columns = columnCount();
    // Zero columns are refused here, before madeCell divides by their number.
    if (logicalIndex < 0 || columns == 0 || logicalIndex >= childCount())
        return nullptr;
    const auto found = m_cells.constFind(logicalIndex);
    if (found != m_cells.constEnd()) {
        // An id whose cell has been deleted gives null; it is then made anew, just like a cell
        // that is no longer valid.
        auto *cell = static_cast<FileListCell *>(QAccessible::accessibleInterface(found.value()));
        // Sorting moves entries under their cells: a cell that now sits elsewhere is made again.
        if (cell && cell->isValid() && indexOfChild(cell) == logicalIndex)
            return cell;
        QAccessible::deleteAccessibleInterface(found.value());
        m_cells.erase(found);
    }
    FileListCell *cell = madeCell(logicalIndex);
    // Registering hands the cell to Qt and gives back an id. The map keeps the id rather than a
    // pointer, so a cell deleted elsewhere is noticed and not used.
    m_cells.insert(logicalIndex, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

FileListCell *FileListAccessible::madeCell(int logicalIndex) const
{
    const int columns = columnCount();
    if (logicalIndex < columns)
        return new FileListCell(view(), logicalIndex);
    // With four columns, 9 is row 9 / 4 - 1 = 1 and column 9 % 4 = 1. The caller has checked the
    // range.
    const int row = logicalIndex / columns - 1;
    return new FileListCell(view(), view()->model()->index(row, logicalIndex % columns, view()->rootIndex()));
}

// The reverse of madeCell: row 1, column 1 of four gives 2 * 4 + 1 = 9. Anything that is not a
// valid cell of this very table gives -1.
int FileListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *cell = dynamic_cast<const FileListCell *>(child);
    if (!cell || !cell->isValid() || cell->parent() != this)
        return -1;
    if (cell->isHeader())
        return cell->section();
    return (cell->index().row() + 1) * columnCount() + cell->index().column();
}

QAccessibleInterface *FileListAccessible::childAt(int x, int y) const
{
    // indexAt counts from the viewport, which starts below the header. With a header 24 pixels
    // high, a point 30 below the view's top is 6 below the viewport's.
    const QPoint viewportOffset = view()->viewport()->mapTo(view(), QPoint(0, 0));
    const QModelIndex index = view()->indexAt(view()->mapFromGlobal(QPoint(x, y) - viewportOffset));
    return index.isValid() ? child((index.row() + 1) * columnCount() + index.column()) : nullptr;
}

QAccessibleInterface *FileListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
}

QAccessibleInterface *FileListAccessible::cellAt(int row, int column) const
{
    // Both bounds matter: column 5 of four would otherwise yield a number that belongs to the next
    // row.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return child((row + 1) * columnCount() + column);
}

void *FileListAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The cast must be to the table interface itself: with several base classes its address can
    // differ from that of this object, and the caller gets only a void pointer.
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

int FileListAccessible::selectedCellCount() const
{
    // Counts cells, not rows: one row selected across four columns gives 4.
    return int(view()->selectionModel()->selectedIndexes().size());
}

QList<QAccessibleInterface *> FileListAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    for (const QModelIndex &index : view()->selectionModel()->selectedIndexes())
        cells.append(cellAt(index.row(), index.column()));
    return cells;
}

QString FileListAccessible::columnDescription(int column) const
{
    return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

int FileListAccessible::selectedColumnCount() const
{
    // A column counts only if it is selected in every row, so one row chosen among several gives
    // 0.
    return int(view()->selectionModel()->selectedColumns().size());
}

int FileListAccessible::selectedRowCount() const
{
    return int(view()->selectionModel()->selectedRows().size());
}

QList<int> FileListAccessible::selectedColumns() const
{
    QList<int> columns;
    for (const QModelIndex &index : view()->selectionModel()->selectedColumns())
        columns.append(index.column());
    return columns;
}

QList<int> FileListAccessible::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : view()->selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

bool FileListAccessible::isColumnSelected(int column) const
{
    return view()->selectionModel()->isColumnSelected(column, view()->rootIndex());
}

bool FileListAccessible::isRowSelected(int row) const
{
    return view()->selectionModel()->isRowSelected(row, view()->rootIndex());
}

bool FileListAccessible::selectRow(int row)
{
    const QModelIndex index = view()->model() ? view()->model()->index(row, 0, view()->rootIndex()) : QModelIndex();
    if (!index.isValid() || view()->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    // The selection model knows nothing of the view's mode, so the old row is cleared by hand or
    // two would be selected. Neither call moves the current index.
    if (view()->selectionMode() == QAbstractItemView::SingleSelection)
        view()->clearSelection();
    view()->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool FileListAccessible::unselectRow(int row)
{
    const QModelIndex index = view()->model() ? view()->model()->index(row, 0, view()->rootIndex()) : QModelIndex();
    // One row chosen in a single-choice list stays chosen, as with the keyboard.
    if (!index.isValid() || (view()->selectionMode() == QAbstractItemView::SingleSelection && selectedRowCount() == 1))
        return false;
    view()->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void FileListAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    // A change of data alone moves no cell, so all are kept. The signals connected in the
    // constructor may have dropped cells for the same change already; a second pass does no harm.
    if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset)
        dropCells(false);
    else if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        dropCells(true);
}

// Rows come and go by the hundred as a folder is listed: the cells of entries gone are let go
// at once, the others are checked again when next asked for.
void FileListAccessible::dropCells(bool onlyStale)
{
    // erase returns the next entry, so the iterator is stepped by hand only where a cell is kept.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        QAccessibleInterface *cell = QAccessible::accessibleInterface(it.value());
        if (onlyStale && cell && cell->isValid()) {
            ++it;
            continue;
        }
        // The cell may be gone from Qt's cache already; then only its entry in the map is left to
        // remove.
        if (cell)
            QAccessible::deleteAccessibleInterface(it.value());
        it = m_cells.erase(it);
    }
}
