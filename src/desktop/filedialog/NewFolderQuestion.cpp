#include "NewFolderQuestion.h"

#include <QFileInfo>

#include <algorithm>

NewFolderQuestion::NewFolderQuestion(QWidget *parent, const QString &title, const QString &label, const QString &proposed)
    : QInputDialog(parent)
{
    setWindowTitle(title);
    setLabelText(label);
    setTextValue(proposed);
    setInputMode(QInputDialog::TextInput);
}

QSize NewFolderQuestion::sizeHint() const
{
    // The dialog's layout keeps its own minimum: the width comes in as the size it first shows at.
    QSize size = QInputDialog::sizeHint();
    size.setWidth(std::max(size.width(), widthForTitle(*this, windowTitle())));
    return size;
}

int NewFolderQuestion::widthForTitle(const QWidget &window, const QString &title)
{
    // Title bars mostly set their title in bold; the icon and each button take about two lines of
    // text square, and the title keeps a margin on either side.
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 10 * metrics.height();
}

bool NewFolderQuestion::possibleIn(const QString &folder)
{
    // The user's own rights, as the system answers them (a read-only disk says no even to root).
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable() && info.isExecutable();
}
