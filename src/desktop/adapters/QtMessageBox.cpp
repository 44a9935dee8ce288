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
    box.setTextFormat(Qt::PlainText);
    box.exec();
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
    default:
        return UnsavedChoice::Cancel;
    }
}
