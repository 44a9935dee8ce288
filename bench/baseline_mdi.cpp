// The start-up yardstick: the least a Qt 6 MDI editor can do — a main window holding an MDI
// area with one subwindow around a plain QScintilla, shown maximized.

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <Qsci/qsciscintilla.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow frame;
    auto *area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.showMaximized();
    QMdiSubWindow *sub = area->addSubWindow(new QsciScintilla);
    sub->showMaximized();
    return QApplication::exec();
}
