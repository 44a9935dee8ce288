#include "TagToolbar.h"

#include "FlowLayout.h"
#include "editing/ToolbarTable.h"

#include <QApplication>
#include <QIcon>
#include <QToolButton>

namespace {

QIcon picture(ToolbarButton::Picture picture)
{
    const char *name = nullptr;
    switch (picture) {
    case ToolbarButton::Picture::None:
        return QIcon();
    case ToolbarButton::Picture::Folder:
        name = "open";
        break;
    case ToolbarButton::Picture::Floppy:
        name = "save";
        break;
    case ToolbarButton::Picture::StopSign:
        name = "exit";
        break;
    case ToolbarButton::Picture::WasteBin:
        name = "print";
        break;
    }
    QIcon icon;
    // Drawn again at 64 px for screens of twice the pixel density, where Qt asks for it.
    icon.addFile(QStringLiteral(":/icons/%1_64.png").arg(QLatin1StringView(name)), QSize(64, 64));
    icon.addFile(QStringLiteral(":/icons/%1_32.xpm").arg(QLatin1StringView(name)), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/%1_16.xpm").arg(QLatin1StringView(name)), QSize(16, 16));
    return icon;
}

QString text(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

TagToolbar::TagToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Toolbar1"));
    setAccessibleName(QStringLiteral("Toolbar1"));
    // The captions are in the desktop's own font, not the document's.
    QFont captions = QApplication::font();
    captions.setBold(false);
    captions.setPointSizeF(captions.pointSizeF());
    setFont(captions);
    auto *layout = new FlowLayout(this);

    QList<QToolButton *> buttons;
    for (const ToolbarButton &b : ToolbarTable::buttons()) {
        auto *button = new QToolButton(this);
        const QString key = text(b.key);
        button->setObjectName(QStringLiteral("Toolbar1_") + key);
        button->setProperty("key", key);
        button->setText(text(b.caption));
        button->setToolTip(text(b.toolTip));
        button->setIcon(picture(b.picture));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(b.picture == ToolbarButton::Picture::None ? Qt::ToolButtonTextOnly
                                                                             : Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(false);
        // The text area keeps the focus, and with it the selection a tag button wraps.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, key] { emit buttonClicked(key); });
        layout->addWidget(button);
        buttons.append(button);
    }

    // Buttons of one size, as on a classic toolbar: the size of the largest.
    QSize size;
    for (QToolButton *button : buttons)
        size = size.expandedTo(button->sizeHint());
    for (QToolButton *button : buttons)
        button->setFixedSize(size);
}

QToolButton *TagToolbar::button(const QString &key) const
{
    return findChild<QToolButton *>(QStringLiteral("Toolbar1_") + key, Qt::FindDirectChildrenOnly);
}
