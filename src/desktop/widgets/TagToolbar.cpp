#include "TagToolbar.h"

#include "ClickThroughToolTips.h"
#include "FlowLayout.h"
#include "Pictures.h"
#include "core/commands/CommandTable.h"
#include "core/commands/ObjectNames.h"
#include "core/commands/TableText.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <algorithm>

namespace {

const char *pictureName(ToolbarButton::Picture picture)
{
    switch (picture) {
    case ToolbarButton::Picture::None:
        break;
    case ToolbarButton::Picture::Folder:
        return "open";
    case ToolbarButton::Picture::Floppy:
        return "save";
    case ToolbarButton::Picture::StopSign:
        return "exit";
    case ToolbarButton::Picture::WasteBin:
        return "print";
    }
    return nullptr;
}

// Every toolbar shows the same four pictures. Made once, what Qt draws of them goes into its
// pixmap cache once: an icon made for each window leaves its own pixmaps in that cache, up to its
// limit, long after the window has closed.
const QIcon &picture(ToolbarButton::Picture picture)
{
    static QHash<ToolbarButton::Picture, QIcon> made;
    auto known = made.constFind(picture);
    if (known == made.constEnd()) {
        // Pixmaps go before the application does.
        if (made.isEmpty())
            qAddPostRoutine([] { made.clear(); });
        const char *name = pictureName(picture);
        known = made.insert(picture, name ? Pictures::icon(name) : QIcon());
    }
    return *known;
}

// Screen readers see the bar as a tool bar, not a plain panel.
QAccessibleInterface *accessibleToolbar(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(TagToolbar::staticMetaObject.className()) && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::ToolBar);
    return nullptr;
}

enum class Move { Previous, Next, First, Last, Press, Leave };

struct BarKey
{
    Qt::Key key;
    Move move;
};

// What the keys do while a button has the focus (with or without Shift).
constexpr BarKey barKeys[] = {
    {Qt::Key_Left, Move::Previous},  {Qt::Key_Up, Move::Previous},   {Qt::Key_Right, Move::Next},
    {Qt::Key_Down, Move::Next},      {Qt::Key_Home, Move::First},    {Qt::Key_End, Move::Last},
    {Qt::Key_Space, Move::Press},    {Qt::Key_Return, Move::Press},  {Qt::Key_Enter, Move::Press},
    {Qt::Key_Select, Move::Press},   {Qt::Key_Escape, Move::Leave},  {Qt::Key_Tab, Move::Leave},
    {Qt::Key_Backtab, Move::Leave},
};

} // namespace

TagToolbar::TagToolbar(QWidget *parent) : QWidget(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(&accessibleToolbar), true);
    Q_UNUSED(factoryInstalled);
    // The buttons' tooltips must not take the presses meant for the buttons beside them.
    ClickThroughToolTips::install();
    setObjectName(ObjectNames::Toolbar1);
    setAccessibleName(QStringLiteral("HTML tags"));
    setAccessibleDescription(QStringLiteral("Tag and file commands; arrow keys choose, Space runs, Escape goes back"));
    // The captions are in the desktop's own font, not the document's: the very font the menus
    // use, nothing of it taken from the window, so that both draw with one loaded font.
    QFont captions = QApplication::font();
    captions.setResolveMask(QFont::AllPropertiesResolved);
    setFont(captions);
    auto *layout = new FlowLayout(this);
    for (int index = 0; index < int(CommandTable::toolbar().size()); ++index) {
        QToolButton *button = createButton(index);
        layout->addWidget(button);
        m_buttons.append(button);
    }

    // Buttons of one size, as on a classic toolbar: the size of the largest.
    QSize size;
    for (QToolButton *button : std::as_const(m_buttons))
        size = size.expandedTo(button->sizeHint());
    for (QToolButton *button : std::as_const(m_buttons))
        button->setFixedSize(size);
}

QToolButton *TagToolbar::createButton(int index)
{
    const ToolbarButton &b = CommandTable::toolbar()[index];
    auto *button = new QToolButton(this);
    const QString key = TableText::toString(b.key);
    button->setObjectName(QLatin1StringView(ObjectNames::toolbarButtonPrefix) + key);
    button->setProperty("key", key);
    button->setText(TableText::toString(b.caption));
    button->setToolTip(TableText::toString(b.toolTip));
    // Read out as the button's description; the tooltip is only shown to the pointer.
    button->setAccessibleDescription(TableText::toString(b.toolTip));
    button->setIcon(picture(b.picture));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(b.picture == ToolbarButton::Picture::None ? Qt::ToolButtonTextOnly
                                                                         : Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(false);
    // A click leaves the focus, and with it the selection a tag button wraps, in the text area,
    // and Qt never moves the focus here by itself (when the text area hides for a resize, or a
    // window comes back); only enter() and the arrow keys put it on a button.
    button->setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(this);
    const Command command = b.command;
    connect(button, &QToolButton::clicked, this, [this, command] { emit commandClicked(command); });
    return button;
}

QToolButton *TagToolbar::button(const QString &key) const
{
    return findChild<QToolButton *>(QLatin1StringView(ObjectNames::toolbarButtonPrefix) + key, Qt::FindDirectChildrenOnly);
}

void TagToolbar::enter()
{
    focusButton(m_current);
}

bool TagToolbar::hasFocusedButton() const
{
    return std::any_of(m_buttons.begin(), m_buttons.end(), [](const QToolButton *b) { return b->hasFocus(); });
}

void TagToolbar::focusButton(int index)
{
    m_current = std::clamp(index, 0, int(m_buttons.size()) - 1);
    // Every move here is made from the keyboard. Qt marks the window as driven from the keyboard, so
    // that the style draws the focused button's focus frame, for Tab and the arrows, and for a
    // shortcut's reason: with it F6, Home and End show the focus as well.
    m_buttons[m_current]->setFocus(Qt::ShortcutFocusReason);
}

bool TagToolbar::eventFilter(QObject *watched, QEvent *event)
{
    const int index = int(m_buttons.indexOf(static_cast<QToolButton *>(watched)));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn)
        m_current = index;
    if (event->type() == QEvent::KeyPress)
        return handleKey(index, *static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool TagToolbar::handleKey(int index, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier)
        return false;
    const auto found = std::find_if(std::begin(barKeys), std::end(barKeys),
                                    [&key](const BarKey &k) { return k.key == key.key(); });
    if (found == std::end(barKeys))
        return false;
    switch (found->move) {
    case Move::Previous:
        focusButton(index - 1);
        break;
    case Move::Next:
        focusButton(index + 1);
        break;
    case Move::First:
        focusButton(0);
        break;
    case Move::Last:
        focusButton(int(m_buttons.size()) - 1);
        break;
    case Move::Press:
        // A key held down presses once.
        if (!key.isAutoRepeat())
            pressFromKeyboard(index);
        break;
    case Move::Leave:
        emit leaveRequested();
        break;
    }
    return true;
}

QList<Qt::Key> TagToolbar::keys()
{
    QList<Qt::Key> keys;
    for (const BarKey &k : barKeys)
        keys << k.key;
    return keys;
}

void TagToolbar::pressFromKeyboard(int index)
{
    // The command may end the program or open another window; this bar may be gone after it.
    const QPointer<TagToolbar> self(this);
    m_buttons[index]->click();
    // A tag command gives the text area the focus itself; a file command leaves it with the
    // button once its dialog has closed.
    if (self && self->hasFocusedButton())
        emit self->leaveRequested();
}
