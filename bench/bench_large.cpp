// A 20 MB document in the real text area of the real program, shown under an X server: load and
// paint, Ctrl+End during the background wrap, a tag command, paging and typing in the middle.
// --caret-moves measures only what a screen reader follows: typing and Up/Down in the middle, and
// the questions a screen reader asks on each caret move, answered in-process.
// Usage: bench_large [--single-line] [--caret-moves] [--mib N] [--reps N] [--label TEXT]

#include "BenchSupport.h"

#include "core/editing/TagCommands.h"
#include "core/editing/TagTable.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

using Sci = QsciScintillaBase;

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void sendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

class LargeBench
{
public:
    LargeBench(ScintillaTextArea *area, bool singleLine, int reps, const QString &label)
        : m_area(area), m_watch(area->viewport()), m_singleLine(singleLine), m_reps(reps), m_label(label)
    {
    }

    void run(const QByteArray &document);
    void runCaretMoves(const QByteArray &document);

private:
    // Runs an action, then the event loop until the text area has painted. Milliseconds, or -1 on timeout.
    double timed(const std::function<void()> &action, int timeoutMillis = 60000);
    void report(const QString &what, const QList<double> &millis, const QString &goal = QString());
    void measureTextAreaCalls();
    void measureTagCommand(const QString &variant = QString());
    void measureKeystrokes(qsizetype position, const QString &what);
    void measureLineMoves(qsizetype position);
    void measureReaderQuestions(qsizetype position);
    qsizetype lineStart(long line) const;
    void goToQuietly(qsizetype position);
    qsizetype middleLineStart() const;
    // How often to repeat a measurement: once on the single-line document, where every edit
    // lays the whole line out again.
    int times(int wanted) const { return m_singleLine ? 1 : wanted; }
    QString tag(const QString &what) const;

    ScintillaTextArea *m_area;
    PaintWatch m_watch;
    bool m_singleLine;
    int m_reps;
    QString m_label;
};

double LargeBench::timed(const std::function<void()> &action, int timeoutMillis)
{
    const int since = m_watch.paints();
    QElapsedTimer timer;
    timer.start();
    action();
    if (!m_watch.waitForPaint(since, timeoutMillis))
        return -1;
    return elapsedMs(timer);
}

QString LargeBench::tag(const QString &what) const
{
    QString context = m_singleLine ? QStringLiteral("1 line") : QStringLiteral("CRLF lines");
    if (QAccessible::isActive())
        context += QStringLiteral(", a11y on");
    if (!m_label.isEmpty())
        context += QStringLiteral(", ") + m_label;
    return what + QStringLiteral(" [") + context + QLatin1Char(']');
}

void LargeBench::report(const QString &what, const QList<double> &millis, const QString &goal)
{
    Bench::report(58, tag(what), millis, goal);
}

void LargeBench::goToQuietly(qsizetype position)
{
    // A caret already there paints nothing; the wait is only to let the move settle.
    timed([&] { m_area->setSelStart(position); }, m_singleLine ? 60000 : 2000);
    Bench::settle(50);
}

qsizetype LargeBench::lineStart(long line) const
{
    return qsizetype(m_area->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
}

qsizetype LargeBench::middleLineStart() const
{
    if (m_singleLine)
        return m_area->length() / 2;
    return lineStart(m_area->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(m_area->length() / 2)));
}

void LargeBench::run(const QByteArray &document)
{
    QList<double> load, loadPaint, ctrlEnd;
    QElapsedTimer sinceLoad;
    qint64 firstLoadRss = 0;
    for (int r = 0; r < m_reps; ++r) {
        Bench::settle(200);
        QElapsedTimer timer;
        const int since = m_watch.paints();
        timer.start();
        m_area->loadBytes(document);
        load.append(elapsedMs(timer));
        loadPaint.append(m_watch.waitForPaint(since) ? elapsedMs(timer) : -1);
        sinceLoad.start();
        if (r == 0)
            firstLoadRss = Bench::residentKiB();
        // At once, while the lines below the first screen are still being wrapped in the background.
        ctrlEnd.append(timed([&] { sendKey(m_area, Qt::Key_End, Qt::ControlModifier); }));
        if (m_area->caretOffset() != m_area->length())
            std::printf("  Ctrl+End left the caret at %lld of %lld\n", static_cast<long long>(m_area->caretOffset()),
                        static_cast<long long>(m_area->length()));
    }
    report(QStringLiteral("loadBytes"), load);
    report(QStringLiteral("loadBytes + first paint"), loadPaint);
    report(QStringLiteral("Ctrl+End right after the load, with paint"), ctrlEnd);
    Bench::figure(tag(QStringLiteral("RSS after the first load")), double(firstLoadRss), QStringLiteral("KiB"));
    Bench::figure(tag(QStringLiteral("  of which the benchmark's own copy of the document")), double(document.size() / 1024),
                  QStringLiteral("KiB"));
    Bench::figure(tag(QStringLiteral("RSS after load %1").arg(m_reps)), double(Bench::residentKiB()), QStringLiteral("KiB"));

    // The background wrap shares the event loop with typing.
    goToQuietly(middleLineStart() + 5);
    report(QStringLiteral("keystroke in the middle during the background wrap"),
           {timed([&] { sendKey(m_area, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); })});
    const double before = elapsedMs(sinceLoad);
    const double idle = Bench::waitUntilIdle(600000);
    Bench::figure(tag(QStringLiteral("background wrap after the load (event loop busy)")), idle < 0 ? -1 : before + idle,
                  QStringLiteral("ms"));
    Bench::figure(tag(QStringLiteral("RSS after the background wrap")), double(Bench::residentKiB()), QStringLiteral("KiB"));
    // Whether that growth is live data or freed heap that the allocator keeps.
    malloc_trim(0);
    Bench::figure(tag(QStringLiteral("RSS after the background wrap, heap trimmed")), double(Bench::residentKiB()),
                  QStringLiteral("KiB"));

    // On one 20 MB line every edit lays the whole line out again; the breakdowns would say no more.
    if (!m_singleLine)
        measureTextAreaCalls();
    measureTagCommand();

    goToQuietly(0);
    QList<double> pages;
    QElapsedTimer paging;
    paging.start();
    const int pageDowns = m_singleLine ? 10 : 50;
    for (int r = 0; r < pageDowns; ++r)
        pages.append(timed([&] { sendKey(m_area, Qt::Key_PageDown, Qt::NoModifier); }, 20000));
    const double pagingTotal = elapsedMs(paging);
    report(QStringLiteral("Page Down with paint (one of %1)").arg(pageDowns), pages);
    Bench::figure(tag(QStringLiteral("Page Down x%1 with paint, total").arg(pageDowns)), pagingTotal, QStringLiteral("ms"));

    // Typing at the start, the middle and the end: whatever grows with the caret's offset shows.
    measureKeystrokes(middleLineStart() + 5, QStringLiteral("keystroke in the middle, with paint"));
    measureKeystrokes(m_singleLine ? 5 : lineStart(10) + 5, QStringLiteral("keystroke near the start, with paint"));
    measureKeystrokes(m_area->length(), QStringLiteral("keystroke at the end, with paint"));
    Bench::figure(tag(QStringLiteral("RSS at the end")), double(Bench::residentKiB()), QStringLiteral("KiB"));

    // The share of QScintilla's own notice of each insert and delete, which counts the characters
    // from the start of the text up to the edit: the same edits with those notices masked off.
    if (m_singleLine)
        return;
    const QString masked = QStringLiteral(" (what-if: text-change notices masked)");
    m_area->SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE));
    measureTagCommand(masked);
    measureKeystrokes(middleLineStart() + 5, QStringLiteral("keystroke in the middle, with paint") + masked);
    m_area->SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(Sci::SC_MODEVENTMASKALL));
}

// The text area's own calls that a tag command makes, one by one, at the middle of the text and
// right after an edit there (where Scintilla's gap buffer then has its gap).
void LargeBench::measureTextAreaCalls()
{
    QList<double> selText, rangePointer, setSelText, setSelStart;
    for (int r = 0; r < times(std::max(m_reps, 9)); ++r) {
        const qsizetype start = middleLineStart() + 10 + r * 4000;
        goToQuietly(start);
        m_area->setSelText(QByteArrayLiteral("-"));
        m_area->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(start + 24));
        QElapsedTimer timer;
        timer.start();
        m_area->SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), 24L);
        rangePointer.append(elapsedMs(timer));
        m_area->setSelText(QByteArrayLiteral("-"));
        m_area->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(start + 24));
        timer.start();
        const QByteArray selected = m_area->selText();
        selText.append(elapsedMs(timer));
        timer.start();
        m_area->setSelText(QByteArrayLiteral("<H1>") + selected + QByteArrayLiteral("</H1>"));
        setSelText.append(elapsedMs(timer));
        timer.start();
        m_area->setSelStart(m_area->selStart() - 5);
        setSelStart.append(elapsedMs(timer));
    }
    report(QStringLiteral("  TextArea::selText (24 bytes)"), selText);
    report(QStringLiteral("  SCI_GETRANGEPOINTER of those 24 bytes"), rangePointer);
    report(QStringLiteral("  TextArea::setSelText (33 bytes over 24)"), setSelText);
    report(QStringLiteral("  TextArea::setSelStart"), setSelStart);
}

void LargeBench::measureKeystrokes(qsizetype position, const QString &what)
{
    QList<double> keys;
    goToQuietly(position);
    for (int r = 0; r < times(std::max(m_reps * 4, 9)); ++r) {
        keys.append(timed([&] { sendKey(m_area, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }, 20000));
        Bench::settle(20);
    }
    report(what, keys);
}

void LargeBench::runCaretMoves(const QByteArray &document)
{
    m_area->loadBytes(document);
    Bench::waitUntilIdle(600000);
    const qsizetype middle = middleLineStart() + 5;
    measureKeystrokes(middle, QStringLiteral("keystroke in the middle, with paint"));
    measureLineMoves(middle);
    measureReaderQuestions(middle);
}

void LargeBench::measureLineMoves(qsizetype position)
{
    QList<double> down, up;
    goToQuietly(position);
    for (int r = 0; r < times(std::max(m_reps * 4, 9)); ++r) {
        down.append(timed([&] { sendKey(m_area, Qt::Key_Down, Qt::NoModifier); }, 20000));
        Bench::settle(20);
        up.append(timed([&] { sendKey(m_area, Qt::Key_Up, Qt::NoModifier); }, 20000));
        Bench::settle(20);
    }
    report(QStringLiteral("Down in the middle, with paint"), down, QStringLiteral("< 20 ms"));
    report(QStringLiteral("Up in the middle, with paint"), up, QStringLiteral("< 20 ms"));
}

// What Orca asks before it speaks the line at the caret: the caret, the length, the line, the
// attribute runs across the line and the line's text, through the text area's own interface.
void LargeBench::measureReaderQuestions(qsizetype position)
{
    goToQuietly(position);
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(m_area)->textInterface();
    QList<double> asked;
    qsizetype spoken = 0;
    for (int r = 0; r < 200; ++r) {
        QElapsedTimer timer;
        timer.start();
        const int caret = text->cursorPosition();
        const int count = text->characterCount();
        int start = 0, end = 0;
        text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end);
        for (int offset = start; offset < end;) {
            int runStart = 0, runEnd = 0;
            text->attributes(offset, &runStart, &runEnd);
            offset = std::max(runEnd, offset + 1);
        }
        spoken += text->text(start, std::min(end, count)).size();
        asked.append(elapsedMs(timer));
    }
    // Far below a millisecond: the median and the slowest, in microseconds.
    std::sort(asked.begin(), asked.end());
    const QString what = tag(QStringLiteral("a screen reader's questions on a caret move, in-process"));
    std::printf("%-58s median %10.1f us  (slowest of %lld: %.1f us)\n", qPrintable(what), Bench::median(asked) * 1000,
                static_cast<long long>(asked.size()), asked.last() * 1000);
    Bench::figure(what, Bench::median(asked) * 1000, QStringLiteral("us"));
    if (spoken == 0)
        std::printf("  the line at the caret came back empty\n");
}

void LargeBench::measureTagCommand(const QString &variant)
{
    const TagCommand *h1 = &TagTable::command(Command::Tag::Heading1);
    QList<double> command, commandPaint;
    for (int r = 0; r < times(std::max(m_reps, 9)); ++r) {
        const qsizetype start = middleLineStart() + 10 + r * 4000;
        goToQuietly(start);
        m_area->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(start + 24));
        Bench::settle(50);
        const int since = m_watch.paints();
        QElapsedTimer timer;
        timer.start();
        TagCommands::run(*m_area, *h1);
        command.append(elapsedMs(timer));
        commandPaint.append(m_watch.waitForPaint(since) ? elapsedMs(timer) : -1);
    }
    report(QStringLiteral("H1 tag command on a selection in the middle") + variant, command, QStringLiteral("< 1 ms"));
    report(QStringLiteral("H1 tag command, with paint") + variant, commandPaint);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));

    const QStringList args = QCoreApplication::arguments();
    const bool singleLine = args.contains(QStringLiteral("--single-line"));
    const bool caretMoves = args.contains(QStringLiteral("--caret-moves"));
    const auto option = [&args](const QString &name, int fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int mib = option(QStringLiteral("--mib"), 20);
    const int reps = option(QStringLiteral("--reps"), 5);
    const qsizetype labelAt = args.indexOf(QStringLiteral("--label"));
    const QString label = labelAt >= 0 && labelAt + 1 < args.size() ? args[labelAt + 1] : QString();

    Desktop p;
    p.program().startUp();
    Bench::waitExposed(p.mainWindow());
    Bench::settle(500);
    // The AT-SPI bridge turns accessibility on once it has reached the accessibility bus.
    QElapsedTimer bridge;
    bridge.start();
    while (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") && !QAccessible::isActive() && bridge.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    DocumentWindow *window = p.mainWindow().activeDocumentWindow();
    ScintillaTextArea *area = window->textControl();
    const QByteArray document = Bench::makeDocument(qsizetype(mib) * 1024 * 1024, singleLine);
    std::printf("document %lld bytes, %s; text area %dx%d; accessibility %s; lines of %d px\n",
                static_cast<long long>(document.size()), singleLine ? "one line" : "CR LF lines", area->width(),
                area->height(), QAccessible::isActive() ? "active" : "inactive",
                int(area->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL)));
    std::fflush(stdout);
    LargeBench bench(area, singleLine, reps, label);
    if (caretMoves)
        bench.runCaretMoves(document);
    else
        bench.run(document);
    return 0;
}
