#pragma once

#include <QObject>

class QMouseEvent;
class QWidget;

// Passes a press that lands on one of the program's tooltips on to the widget under it. On X11 Qt's
// tooltip is a window of its own below and to the right of the pointer, which stays a moment after the
// pointer has left its widget and only hides when pressed: a button beside the one rested on, pressed
// at once after the pointer jumped onto it (a tap, a pen, a quick hand), lost its press. Qt's
// WindowTransparentForInput does not make the X server pass the press through, and the release that
// follows goes to the tooltip's window, which Qt may have taken away by then: the press is passed on
// as a whole click, and the release that follows it on the tooltip changes nothing.
class ClickThroughToolTips : public QObject
{
public:
    // Once per application; the filter lives as long as the application does.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
