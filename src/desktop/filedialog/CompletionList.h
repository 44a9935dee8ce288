#pragma once

#include <QAbstractListModel>
#include <QIcon>

#include <vector>

// The names a typed beginning could become, as the name box's popup shows them: folders with a
// trailing slash and the folder picture, in the order they were given.
class CompletionList : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Name
    {
        QString name;
        bool folder = false;
    };

    CompletionList(QIcon folderIcon, QObject *parent);

    void setNames(std::vector<Name> names);
    const Name &nameAt(int row) const { return m_names[size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<Name> m_names;
    const QIcon m_folderIcon;
};
