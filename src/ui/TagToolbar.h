#pragma once

#include <QWidget>

class QToolButton;

// The row of tag and file buttons along the top of a document window; the buttons wrap onto
// more rows when the window is narrow, and the bar grows taller.
class TagToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit TagToolbar(QWidget *parent = nullptr);

    QToolButton *button(const QString &key) const;

signals:
    void buttonClicked(const QString &key);
};
