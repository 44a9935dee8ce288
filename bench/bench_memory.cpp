// Resident memory per document window: the program with one window, then with 49 more made by
// File > New's own path (Program::newDocument), each shown and painted, under a real X server.

#include "BenchSupport.h"

#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>

#include <cstdio>

// Takes the resident size once with the start-up window and again at the end, and spreads the
// difference over the windows added in between; each addition is also timed up to its paint.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    const int windows = argc > 1 ? QByteArray(argv[1]).toInt() : 50;

    Desktop p;
    p.program().startUp();
    Bench::waitExposed(p.mainWindow());
    Bench::settle(1000);
    // The baseline already holds the program itself and its first window, so neither counts
    // towards the per-window figure.
    const qint64 first = Bench::residentKiB();
    std::printf("windows %3d  VmRSS %7lld KiB\n", 1, static_cast<long long>(first));

    QList<double> creation;
    qint64 last = first;
    for (int n = 2; n <= windows; ++n) {
        QElapsedTimer timer;
        timer.start();
        p.program().newDocument();
        // Relies on the new window having become the active one; otherwise the watch would sit on
        // another window's viewport.
        auto *active = p.mainWindow().activeDocumentWindow();
        PaintWatch watch(active->textControl()->viewport());
        watch.waitForPaint(0, 5000);
        creation.append(double(timer.nsecsElapsed()) / 1e6);
        // A sample every tenth window and at the last one; the pause comes after the timing is
        // stored, so it doesn't lengthen it.
        if (n % 10 == 0 || n == windows) {
            Bench::settle(300);
            last = Bench::residentKiB();
            std::printf("windows %3d  VmRSS %7lld KiB\n", n, static_cast<long long>(last));
        }
    }
    // The same pause as before the baseline, so both readings follow an equally long settling
    // time.
    Bench::settle(1000);
    last = Bench::residentKiB();
    const int open = int(p.mainWindow().mdiArea()->subWindowList().size());
    // With 50 windows the divisor is 49: growth of 24500 KiB would give 500 KiB each.
    const double perWindow = double(last - first) / (windows - 1);
    std::printf("open windows %d; RSS1 %lld KiB, RSS%d %lld KiB, per window %.1f KiB\n", open,
                static_cast<long long>(first), windows, static_cast<long long>(last), perWindow);
    Bench::figure(QStringLiteral("RSS with 1 document window"), double(first), QStringLiteral("KiB"));
    Bench::figure(QStringLiteral("RSS with %1 document windows").arg(windows), double(last), QStringLiteral("KiB"));
    Bench::figure(QStringLiteral("memory per document window (RSS%1-RSS1)/%2").arg(windows).arg(windows - 1), perWindow,
                  QStringLiteral("KiB"), QStringLiteral("<= 1024 KiB"));
    // Whether making a window costs more as more are open.
    const qsizetype tenth = std::max<qsizetype>(1, creation.size() / 5);
    // With 50 windows there are 49 timings, and 49 / 5 gives 9, so the medians compare the first 9
    // with the last 9.
    Bench::figure(QStringLiteral("new document window shown+painted, first %1 (median)").arg(tenth),
                  Bench::median(creation.first(tenth)), QStringLiteral("ms"));
    Bench::figure(QStringLiteral("new document window shown+painted, last %1 (median)").arg(tenth),
                  Bench::median(creation.last(tenth)), QStringLiteral("ms"));
    return 0;
}
