#include "QtMousePointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

void QtMousePointer::moveTo(QPoint screenPosition)
{
    // The position is in the screen's own pixels; Qt places the pointer in device-independent ones,
    // which differ by the screen's scale factor (QT_SCALE_FACTOR, Xft.dpi). Qt keeps each screen's
    // top left corner where it is and scales from there.
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        const QRect native(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize());
        if (native.contains(screenPosition)) {
            const QPointF offset = QPointF(screenPosition - native.topLeft()) / ratio;
            QCursor::setPos(screen, logical.topLeft() + offset.toPoint());
            return;
        }
    }
    QCursor::setPos(screenPosition);
}

void QtMousePointer::setBusy(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}
