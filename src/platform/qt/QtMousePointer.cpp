/*
 * Moves the pointer and switches the wait cursor through Qt's application-wide cursor calls.
 */
#include "QtMousePointer.h"

#include <QCursor>
#include <QGuiApplication>

void QtMousePointer::moveTo(QPoint screenPosition)
{
    QCursor::setPos(screenPosition);
}

void QtMousePointer::setBusy(bool busy)
{
    // Qt stacks override cursors, so each true needs its own false.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}
