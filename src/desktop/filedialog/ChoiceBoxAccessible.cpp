/*
 * Presents a combo box to assistive technology with its current entry as name, value and readable
 * text. Answers are read from the live box through box(), so there is no copy to keep in step.
 * What is not handled here goes to QAccessibleWidget.
 */
#include "ChoiceBoxAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>

ChoiceBoxAccessible::ChoiceBoxAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

QComboBox *ChoiceBoxAccessible::box() const
{
    return static_cast<QComboBox *>(widget());
}

void *ChoiceBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: the text interface is the second base, at another address than this
    // object, and a void pointer cannot be adjusted afterwards.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ChoiceBoxAccessible::text(QAccessible::Text t) const
{
    // As Qt's own box on this system: its label is told by the label's relation, its name is its entry.
    if (t == QAccessible::Name || t == QAccessible::Value)
        return box()->currentText();
    return QAccessibleWidget::text(t);
}

QAccessible::State ChoiceBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = box()->view()->isVisible();
    state.collapsed = !state.expanded;
    return state;
}

int ChoiceBoxAccessible::childCount() const
{
    return 1;
}

QAccessibleInterface *ChoiceBoxAccessible::child(int index) const
{
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
}

int ChoiceBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Compared by widget, so another interface object for the same view still matches.
    return child && child->object() == box()->view() ? 0 : -1;
}

QStringList ChoiceBoxAccessible::actionNames() const
{
    return QStringList {showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void ChoiceBoxAccessible::doAction(const QString &actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction())
        box()->showPopup();
    else
        QAccessibleWidget::doAction(actionName);
}

QString ChoiceBoxAccessible::text(int startOffset, int endOffset) const
{
    // The end offset is exclusive: for "All files", 0 to 3 gives "All".
    return box()->currentText().mid(startOffset, endOffset - startOffset);
}

int ChoiceBoxAccessible::characterCount() const
{
    return int(box()->currentText().size());
}

// Reports no attributes, with an empty run at the offset asked for.
QString ChoiceBoxAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}
