/*
 * Declares the Qt form of the MessageBox port, whose questions answer with the port's enums or a
 * bool.
 */
#pragma once

#include "core/ports/MessageBox.h"

class QWidget;

class QtMessageBox : public MessageBox
{
public:
    // Boxes are centred over the parent's window.
    explicit QtMessageBox(QWidget &parent);

    void show(const QString &message, Icon icon, const QString &title) override;
    void showLater(const QString &message, Icon icon, const QString &title) override;
    UnsavedChoice askUnsaved(const QString &message, const QString &title) override;
    bool askReplace(const QString &message, GoOnButton button, const QString &title) override;
    RecoverChoice askRecover(const QString &message, const QString &title) override;

private:
    // Not owned: the widget must outlive this object's use of it.
    QWidget &m_parent;
};
