// What a closed document keeps: 2,000 cycles of opening a file into a new document window,
// typing into it, running a tag command, and closing the window, with the resident memory after
// the first 200 cycles against the end. The table keeps every slot, so what grows is what the
// closed windows leave behind.
// Usage: bench_closed [--cycles N] [--folder DIR]

#include "BenchSupport.h"

#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>

namespace {

void type(QWidget *area, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(area, &press);
    }
}

// One cycle: open, type, tag, close; the window is left unmodified, so closing asks nothing.
void cycle(Desktop &p, const QString &path)
{
    p.program().files().loadDocument(path);
    DocumentWindow *window = p.mainWindow().activeDocumentWindow();
    if (!window)
        return;
    type(window->textControl(), QStringLiteral("Some words typed into the page "));
    p.program().run(Command::Tag::Heading1, window);
    QCoreApplication::processEvents();
    window->setModified(false);
    p.mainWindow().mdiArea()->closeActiveSubWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    const QStringList args = QApplication::arguments();
    const auto option = [&args](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const int cycles = option(QStringLiteral("--cycles"), QStringLiteral("2000")).toInt();
    QTemporaryDir work(option(QStringLiteral("--folder"), QDir::tempPath()) + QStringLiteral("/closed-XXXXXX"));
    const QString path = work.path() + QStringLiteral("/page.htm");
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly) || page.write(Bench::makeDocument(20000, false)) != 20000)
        return 1;
    page.close();

    Desktop p;
    p.program().startUp();
    Bench::waitExposed(p.mainWindow());
    Bench::settle(500);
    const int early = std::min(200, cycles / 10);
    qint64 atEarly = 0;
    QElapsedTimer timer;
    timer.start();
    for (int n = 1; n <= cycles; ++n) {
        cycle(p, path);
        if (n == early) {
            Bench::settle(200);
            atEarly = Bench::residentKiB();
        }
        if (n % 200 == 0 || n == cycles)
        {
            const struct mallinfo2 m = mallinfo2();
            std::printf("cycles %5d  VmRSS %7lld KiB  heap in use %7zu KiB, free %7zu KiB, mmapped %zu KiB (%.0f s)\n", n,
                        static_cast<long long>(Bench::residentKiB()), m.uordblks / 1024, m.fordblks / 1024, m.hblkhd / 1024,
                        double(timer.elapsed()) / 1000);
        }
    }
    Bench::settle(500);
    const qint64 atEnd = Bench::residentKiB();
    const int later = cycles - early;
    std::printf("open windows %lld, slots %d\n", static_cast<long long>(p.mainWindow().mdiArea()->subWindowList().size()),
                p.program().documents().slotCount());
    Bench::figure(QStringLiteral("RSS growth after the first %1 open-edit-close cycles, over %2 more").arg(early).arg(later),
                  double(atEnd - atEarly), QStringLiteral("KiB"), QStringLiteral("<= 2048 KiB"));
    Bench::figure(QStringLiteral("RSS kept per closed document"), double(atEnd - atEarly) / later, QStringLiteral("KiB"),
                  QStringLiteral("<= 16 KiB"));
    return 0;
}
