#include "ClickThroughToolTips.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

QWidget *tooltip(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && widget->windowType() == Qt::ToolTip ? widget : nullptr;
}

// Whether a window is the dialog itself or one the dialog opened (a menu, a list, another dialog).
bool openedFrom(QWidget *window, const QWidget *dialog)
{
    for (QWidget *widget = window; widget; widget = widget->parentWidget()) {
        if (widget == dialog)
            return true;
    }
    return false;
}

// The widget under a point of the screen, below the tooltips. Asked of the program's own windows, not
// of the X server, which may not have taken the tooltip away yet. While a modal dialog is up, only the
// dialog (and the windows it opened) take a press, as Qt would have it, also before the window manager
// has made the dialog active; among those that may, the active window goes first.
QWidget *widgetBelowTooltips(const QPoint &global)
{
    QWidget *const modal = QApplication::activeModalWidget();
    QWidget *found = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || tooltip(window) || !window->geometry().contains(global))
            continue;
        if (modal && !openedFrom(window, modal))
            continue;
        if (!found || window == QApplication::activeWindow())
            found = window;
    }
    if (!found)
        return nullptr;
    QWidget *child = found->childAt(found->mapFromGlobal(global));
    return child ? child : found;
}

void send(QWidget *receiver, QEvent::Type type, const QMouseEvent &event, Qt::MouseButtons buttons)
{
    const QPointF global = event.globalPosition();
    QMouseEvent passed(type, receiver->mapFromGlobal(global), receiver->window()->mapFromGlobal(global), global,
                       event.button(), buttons, event.modifiers(), event.pointingDevice());
    QCoreApplication::sendEvent(receiver, &passed);
}

} // namespace

void ClickThroughToolTips::install()
{
    static const bool installed = [] {
        qApp->installEventFilter(new ClickThroughToolTips(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

bool ClickThroughToolTips::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    QWidget *tip = tooltip(watched);
    if (!tip)
        return false;
    if (type == QEvent::MouseButtonRelease)
        return true;
    tip->hide();
    const auto &pressed = *static_cast<const QMouseEvent *>(event);
    const QPointer<QWidget> below = widgetBelowTooltips(pressed.globalPosition().toPoint());
    if (!below)
        return true;
    send(below, type, pressed, pressed.buttons());
    // The press may have closed the window it went to; the click is not finished on a widget that is gone.
    if (below)
        send(below, QEvent::MouseButtonRelease, pressed, pressed.buttons() & ~pressed.button());
    return true;
}
