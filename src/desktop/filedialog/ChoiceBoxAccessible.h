#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A choice box as Qt presents it (its entry as its name, its list as its child, the press that opens
// the list) that also gives its entry as text: Orca reads a choice box's value from its text, or from
// a selection that Qt 6.4 does not report, and said only "combo box" without it.
class ChoiceBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ChoiceBoxAccessible(QComboBox *box);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // The entry, as unchangeable text.
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    QComboBox *box() const;
};
