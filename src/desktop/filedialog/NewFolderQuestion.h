#pragma once

#include <QInputDialog>

// The question for a new folder's name. Sized by its words alone it is narrower than its title
// with the window's icon and buttons beside it, and the title bar cut the title ("Creat… Folder"):
// it is made as wide as a title bar needs for the title whole.
class NewFolderQuestion : public QInputDialog
{
    Q_OBJECT

public:
    NewFolderQuestion(QWidget *parent, const QString &title, const QString &label, const QString &proposed);

    QSize sizeHint() const override;

    // The width at which a title bar shows `title` whole, beside an icon and three buttons.
    static int widthForTitle(const QWidget &window, const QString &title);
    // Whether this user can make a folder in `folder`: one it may write to and enter.
    static bool possibleIn(const QString &folder);
};
