#pragma once

#include <QTreeView>

// The dialogs' list of files. A class of its own so that its accessible interface
// (FileListAccessible) is made for this list alone.
class FileListView : public QTreeView
{
    Q_OBJECT

public:
    explicit FileListView(QWidget *parent = nullptr);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};
