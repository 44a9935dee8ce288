#include "core/ProductNames.h"
#include "desktop/Desktop.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Pointer placement and the Caps Lock and Num Lock panels need X11: on a Wayland desktop the
    // program runs through XWayland, unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // The program reads no command line, and the toolkit's own options (-style, -reverse,
    // -platform, ...) change nothing either: only the program's name reaches QApplication.
    char fallbackName[] = "velloran";
    char *nameOnly[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int nameCount = 1;
    QApplication app(nameCount, nameOnly);
    QApplication::setApplicationName(ProductNames::title);
    // Matches the windows with the desktop entry and its icon, on X11 and Wayland alike.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELLORAN_APP_ID));

    Desktop desktop;
    desktop.program().startUp();
    return QApplication::exec();
}
