#pragma once

#include <QListView>

// The name box's popup of offered names. The row the completer makes current as it offers them is
// not told to a screen reader, which would read a name on every key typed; a row the user moves to is.
class CompletionPopup : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

    // While set, a new current row is shown but not told.
    void setQuiet(bool quiet) { m_quiet = quiet; }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool m_quiet = false;
};
