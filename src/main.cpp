#include "platform/qt/ScintillaTextArea.h"
#include "ui/DesktopEditor.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    ScintillaTextArea::installAccessibility();

    DesktopEditor editor;
    editor.program.startUp();
    return QApplication::exec();
}
