/*
 * Shows the program's messages and questions as modal Qt boxes over the parent widget. A box lives
 * on the stack for one call, which names it, runs it with exec() and, for a question, turns the
 * pressed button into the port's own answer. showLater() only queues a show() on the event loop.
 */
#include "QtMessageBox.h"

#include "core/commands/ObjectNames.h"

#include <QMessageBox>
#include <QPushButton>

QtMessageBox::QtMessageBox(QWidget &parent) : m_parent(parent) {}

void QtMessageBox::show(const QString &message, Icon icon, const QString &title)
{
    QMessageBox box(icon == Icon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, title, message,
                    QMessageBox::Ok, &m_parent);
    box.setObjectName(ObjectNames::messageBox);
    // Left to itself Qt guesses the format, and a message holding tags, say in a file name, could
    // be drawn as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtMessageBox::showLater(const QString &message, Icon icon, const QString &title)
{
    // The lambda holds copies of the strings, since it runs after the caller has returned. The
    // parent is the context, so destroying it drops the call; this object must still exist when
    // the call runs.
    QMetaObject::invokeMethod(&m_parent, [this, message, icon, title] { show(message, icon, title); }, Qt::QueuedConnection);
}

MessageBox::UnsavedChoice QtMessageBox::askUnsaved(const QString &message, const QString &title)
{
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    &m_parent);
    box.setObjectName(ObjectNames::unsavedQuestion);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedChoice::Save;
    case QMessageBox::Discard:
        return UnsavedChoice::Discard;
    // Escape and closing the window arrive here as Cancel.
    default:
        return UnsavedChoice::Cancel;
    }
}

bool QtMessageBox::askReplace(const QString &message, GoOnButton button, const QString &title)
{
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Cancel, &m_parent);
    box.setObjectName(ObjectNames::replaceQuestion);
    box.setTextFormat(Qt::PlainText);
    // Qt's standard buttons read in the user's language; it has no word for Replace, which is ours.
    QAbstractButton *goOn = button == GoOnButton::Save ? static_cast<QAbstractButton *>(box.addButton(QMessageBox::Save))
                                                       : box.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
    // A Return pressed out of habit keeps the file on disk.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // The added Replace button has no standard value for exec() to return, so the button itself is
    // compared; Cancel and Escape give false.
    return box.clickedButton() == goOn;
}

MessageBox::RecoverChoice QtMessageBox::askRecover(const QString &message, const QString &title)
{
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, &m_parent);
    box.setObjectName(ObjectNames::recoverQuestion);
    box.setTextFormat(Qt::PlainText);
    QPushButton *recover = box.addButton(QStringLiteral("&Recover"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton *later = box.addButton(QStringLiteral("&Later"), QMessageBox::RejectRole);
    box.setDefaultButton(recover);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == recover)
        return RecoverChoice::Recover;
    return box.clickedButton() == discard ? RecoverChoice::Discard : RecoverChoice::Later;
}
