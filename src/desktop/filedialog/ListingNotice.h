#pragma once

#include <QLabel>

class FolderListing;
class QAbstractItemView;

// Words in the list area for what the listing cannot show: why the folder could not be read (the
// system's own reason), or that the folder shown went away and the dialog moved up from it.
class ListingNotice : public QLabel
{
    Q_OBJECT

public:
    ListingNotice(QAbstractItemView *view, FolderListing *listing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showWhatIsTrue();
    void place();

    QAbstractItemView *const m_view;
    FolderListing *const m_listing;
    QString m_gone;         // the words about a folder that went away
    QString m_goneShownIn;  // the folder shown instead, while it is shown
};
