#pragma once

#include <QAccessible>
#include <QPersistentModelIndex>
#include <QPointer>

class QTreeView;

// One cell of the file list as assistive technology sees it: a file's entry in one column, or
// (with no index) the column's header. Made once by FileListAccessible and kept while it stands.
class FileListCell : public QAccessibleInterface, public QAccessibleTableCellInterface, public QAccessibleActionInterface
{
public:
    FileListCell(QTreeView *view, const QModelIndex &index);
    FileListCell(QTreeView *view, int section);

    const QPersistentModelIndex &index() const { return m_index; }
    int section() const { return m_section; }
    bool isHeader() const { return m_section >= 0; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QAccessible::State headerState() const;
    QRect headerRect() const;

    QPointer<QTreeView> m_view;
    QPersistentModelIndex m_index;
    int m_section = -1;
};
