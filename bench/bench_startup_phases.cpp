// Where the program's start-up time goes: main()'s steps in the program's own order, timed in
// process, up to the frame being exposed. --baseline: the bare MDI frame's steps; --parts: the
// pieces of the frame and a document window, each timed alone.

#include "desktop/Desktop.h"
#include "desktop/adapters/QtPrintDialog.h"
#include "desktop/adapters/QtPrinter.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/adapters/X11KeyLockState.h"
#include "desktop/widgets/DocumentStatusBar.h"
#include "desktop/windows/DocumentWindow.h"
#include "desktop/widgets/Fonts.h"
#include "desktop/windows/MainWindow.h"
#include "desktop/widgets/Pictures.h"
#include "desktop/widgets/StatusTicker.h"
#include "desktop/widgets/TagToolbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QMenu>
#include <QPrinter>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWindow>

#include <cstdio>
#include <cstring>

namespace {

// A stopwatch that prints laps. Each figure is the time since the previous mark, or since
// construction for the first, so all work between two marks is charged to the later label. Declare
// it before whatever is to be timed.
class Marks
{
public:
    Marks() { m_timer.start(); }
    void mark(const char *step)
    {
        // The clock is read before printing, so the cost of the output falls into the next lap.
        // Marks at 120 ms and 150 ms print 120.00 and then 30.00 (at 150.00).
        const double now = double(m_timer.nsecsElapsed()) / 1e6;
        std::printf("  %-44s %7.2f ms  (at %7.2f ms)\n", step, now - m_last, now);
        m_last = now;
    }

private:
    QElapsedTimer m_timer;
    double m_last = 0;
};

// Expects a window that has already been shown. After 10 seconds it stops waiting but still prints
// both marks, so a first lap of about 10000 ms means the wait ran out.
void untilExposed(QWidget &window, Marks &marks)
{
    QElapsedTimer timer;
    timer.start();
    // windowHandle() is null until the widget has a native window, hence the test before
    // isExposed(). processEvents() returns when nothing is pending rather than sleeping, so the
    // loop polls.
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    marks.mark("event loop until the frame is exposed");
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    marks.mark("first paint of the frame");
}

int baseline(int argc, char *argv[])
{
    Marks marks;
    QApplication app(argc, argv);
    marks.mark("QApplication");
    QMainWindow frame;
    auto *area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    marks.mark("QMainWindow + QMdiArea");
    frame.showMaximized();
    marks.mark("frame showMaximized");
    QMdiSubWindow *sub = area->addSubWindow(new QsciScintilla);
    sub->showMaximized();
    marks.mark("QsciScintilla subwindow shown");
    untilExposed(frame, marks);
    // Whether the full font list the program asks for early is a cost the yardstick never pays.
    QFontDatabase::families();
    marks.mark("QFontDatabase::families() after that");
    return 0;
}

int program(int argc, char *argv[])
{
    Marks marks;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    marks.mark("QApplication");
    // The pieces inside are timed one by one with --parts.
    Desktop desktop;
    marks.mark("Desktop (adapters, MainWindow, Program)");
    desktop.program().startUp();
    marks.mark("Program::startUp (frame, first document)");
    untilExposed(desktop.mainWindow(), marks);
    return 0;
}

// The pieces the frame and a document window are made of, each timed where it first runs.
int parts(int argc, char *argv[])
{
    Marks marks;
    QApplication app(argc, argv);
    marks.mark("QApplication");
    {
        QPrinter printer(QPrinter::HighResolution);
        // The mark stands inside the block, so destroying the printer is charged to the next lap.
        // The same goes for the blocks below.
        marks.mark("QPrinter(HighResolution)");
    }
    QFontDatabase::families();
    marks.mark("QFontDatabase::families(), first call");
    // Repeated to tell the one-time cost of the first call from that of a later one.
    QFontDatabase::families();
    marks.mark("QFontDatabase::families(), again");
    Fonts::documentFont();
    marks.mark("Fonts::documentFont()");
    {
        Pictures::icon("app").pixmap(32, 32);
        marks.mark("app icon from its pixels, 32 px drawn");
    }
    // Both stay outside the blocks because the MainWindow and the DocumentStatusBar below are
    // built with the ticker.
    X11KeyLockState locks;
    StatusTicker ticker(locks);
    marks.mark("StatusTicker (first lock read)");
    {
        QtPrinter printer;
        QtPrintDialog printDialog(printer);
        marks.mark("QtPrinter");
        MainWindow frame(ticker, printDialog);
        marks.mark("MainWindow");
    }
    {
        TagToolbar toolbar;
        marks.mark("TagToolbar, first");
    }
    {
        // What the first toolbar set up once for the process is not paid again here, so the
        // difference between the two laps shows it.
        TagToolbar toolbar;
        marks.mark("TagToolbar, second");
    }
    {
        DocumentStatusBar status(ticker);
        marks.mark("DocumentStatusBar");
    }
    {
        ScintillaTextArea area;
        marks.mark("ScintillaTextArea");
    }
    {
        QsciScintilla plain;
        marks.mark("plain QsciScintilla");
    }
    // One-time costs such as the font list were paid in the laps above, so this figure is not
    // comparable with the Desktop lap of program().
    Desktop desktop;
    marks.mark("Desktop (its own MainWindow, Program)");
    MainWindow &frame = desktop.mainWindow();
    frame.showMaximized();
    marks.mark("frame showMaximized");
    Document *first = frame.createDocument();
    marks.mark("MainWindow::createDocument (DocumentWindow)");
    first->show();
    marks.mark("document show");
    untilExposed(frame, marks);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Without an argument the mode is an empty string, which matches neither option and so runs
    // program(); an unrecognised word does the same.
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "--parts") == 0) {
        std::printf("velloran parts\n");
        return parts(argc, argv);
    }
    const bool bare = std::strcmp(mode, "--baseline") == 0;
    std::printf("%s\n", bare ? "baseline_mdi steps" : "velloran steps");
    return bare ? baseline(argc, argv) : program(argc, argv);
}
