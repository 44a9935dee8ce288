#pragma once

#include "core/commands/Command.h"

#include <QList>
#include <QWidget>

class QKeyEvent;
class QToolButton;

// The row of tag and file buttons along the top of a document window; the buttons wrap onto
// more rows when the window is narrow, and the bar grows taller.
//
// A click never takes the focus, so the text area keeps it and its selection. From the keyboard
// the bar is one stop: enter() focuses the button used last (the first at start), the arrow keys
// move through the buttons in order, Home and End go to the first and the last, Space or Return
// presses, and Escape, Tab, Shift+Tab and the pane keys ask to leave.
class TagToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit TagToolbar(QWidget *parent = nullptr);

    QToolButton *button(const QString &key) const;
    // Moves the keyboard focus onto the bar.
    void enter();
    bool hasFocusedButton() const;
    // The keys the bar answers while one of its buttons has the focus.
    static QList<Qt::Key> keys();

signals:
    // A button was pressed, by click or from the keyboard.
    void commandClicked(Command command);
    // The keyboard focus should go back to the text area.
    void leaveRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *createButton(int index);
    bool handleKey(int index, const QKeyEvent &key);
    void focusButton(int index);
    void pressFromKeyboard(int index);

    QList<QToolButton *> m_buttons;
    int m_current = 0;
};
