#include "DesktopEditor.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

DesktopEditor::DesktopEditor()
    : program(Platform {frame, fileDialog, files, folders, messages, pointer, printer, process, frame.recentItems(), settings})
{
    frame.setEvents(program);
    // Where the program is installed, the icon theme has its picture at every size; otherwise the
    // frame keeps its built-in one. Looking the theme up costs some milliseconds, so it is done once
    // the frame is on its way to the screen.
    QTimer::singleShot(0, &frame, [this] {
        frame.setWindowIcon(QIcon::fromTheme(QStringLiteral(VELLORAN_APP_ID), frame.windowIcon()));
        QApplication::setWindowIcon(frame.windowIcon());
    });
}
