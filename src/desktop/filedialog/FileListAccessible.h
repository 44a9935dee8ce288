#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QObject>
#include <memory>

class FileListCell;
class QTreeView;

// The file list as assistive technology sees it: a tree whose children are the column headers,
// then each row's cells, as Qt's own tree interface numbers them. Each cell is made once and
// kept here, so a screen reader asking again gets the same one; they go with the list.
class FileListAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit FileListAccessible(QTreeView *view);
    ~FileListAccessible() override;

    QAccessible::Role role() const override { return QAccessible::Tree; }
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *child(int logicalIndex) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    QTreeView *view() const;
    FileListCell *madeCell(int logicalIndex) const;
    void dropCells(bool onlyStale);

    mutable QHash<int, QAccessible::Id> m_cells; // by child number
    const std::unique_ptr<QObject> m_modelWatch = std::make_unique<QObject>();
};
