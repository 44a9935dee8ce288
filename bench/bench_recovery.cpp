// What keeping recovery copies costs typing in a 20 MB document: two programs side by side, one
// with the real store in a temporary folder and one with a store that keeps nothing, typed into
// in turn. First the first change (the whole 20 MB copy, written by the store's thread) and the
// longest pass of the event loop until that copy is on disk; then keystrokes at the start, the
// middle and the end, alternating between the two; and what taking the whole text costs.
// --leave-copies FOLDER: leaves copies in FOLDER as a run that died would (an untitled page, a
// saved page and a 20 MB one), for timing a start-up that finds them (XDG_STATE_HOME=... with
// FOLDER its velloran/recovery).
// Usage: bench_recovery [--mib N] [--reps N] | --leave-copies FOLDER [--mib N]

#include "BenchSupport.h"

#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"
#include "system/posix/LocalRecoveryStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using Sci = QsciScintillaBase;

// The floor: a store that takes every call and keeps nothing.
class NullRecoveryStore : public RecoveryStore
{
public:
    QString open() override { return {}; }
    void keepText(int, const Label &, const QByteArray &) override {}
    void keepEdits(int, const Label &, const QList<Edit> &) override {}
    void drop(int) override {}
    void close() override {}
    QString takeFailure() override { return {}; }
    QList<Found> leftBehind() override { return {}; }
    void discard(const QStringList &) override {}
};

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The real store, with the time its calls take on the drawing thread.
class TimedRecoveryStore : public RecoveryStore
{
public:
    explicit TimedRecoveryStore(RecoveryStore &store) : m_store(store) {}

    template<class Call> auto timed(double &total, Call call)
    {
        QElapsedTimer timer;
        timer.start();
        auto result = call();
        total += elapsedMs(timer);
        return result;
    }

    QString open() override { return timed(m_openMs, [&] { return m_store.open(); }); }
    void keepText(int key, const Label &label, const QByteArray &text) override
    {
        timed(m_textMs, [&] { return (m_store.keepText(key, label, text), 0); });
    }
    void keepEdits(int key, const Label &label, const QList<Edit> &edits) override
    {
        timed(m_editsMs, [&] { return (m_store.keepEdits(key, label, edits), 0); });
    }
    void drop(int key) override { m_store.drop(key); }
    void close() override { m_store.close(); }
    QString takeFailure() override { return m_store.takeFailure(); }
    QList<Found> leftBehind() override { return m_store.leftBehind(); }
    void discard(const QStringList &ids) override { m_store.discard(ids); }

    double openMs() const { return m_openMs; }
    double textMs() const { return m_textMs; }
    double editsMs() const { return m_editsMs; }

private:
    RecoveryStore &m_store;
    double m_openMs = 0, m_textMs = 0, m_editsMs = 0;
};

void sendKey(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(target, &release);
}

// One program and its 20 MB document, in its own half of the screen.
struct Subject
{
    Subject(const QString &name, RecoveryStore &store, int left)
        : name(name), desktop(DesktopOptions {.recovery = &store, .sessionManagement = false, .stopSignals = false})
    {
        desktop.program().startUp();
        MainWindow &frame = desktop.mainWindow();
        frame.showNormal();
        frame.setGeometry(left, 0, 940, 1000);
        Bench::waitExposed(frame);
        area = frame.activeDocumentWindow()->textControl();
        watch = std::make_unique<PaintWatch>(area->viewport());
    }

    // A keystroke at the caret, until the text area has painted it; -1 on timeout.
    double keystroke()
    {
        const int since = watch->paints();
        QElapsedTimer timer;
        timer.start();
        sendKey(area);
        return watch->waitForPaint(since, 20000) ? elapsedMs(timer) : -1;
    }

    void goTo(qsizetype position)
    {
        area->setSelStart(position);
        Bench::settle(50);
    }

    qsizetype lineStart(long line) const
    {
        return qsizetype(area->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    }

    qsizetype middle() const
    {
        const long line = area->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(area->length() / 2));
        return lineStart(line) + 5;
    }

    QString name;
    Desktop desktop;
    ScintillaTextArea *area = nullptr;
    std::unique_ptr<PaintWatch> watch;
};

double percentile(QList<double> values, double share)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype at = std::clamp<qsizetype>(qsizetype(std::ceil(share * double(values.size()))) - 1, 0, values.size() - 1);
    return values[at];
}

void report(const QString &what, const QList<double> &millis)
{
    const double median = Bench::median(millis), p90 = percentile(millis, 0.9), max = percentile(millis, 1.0);
    std::printf("%-62s median %7.2f  p90 %7.2f  max %7.2f ms  (%lld)\n", qPrintable(what), median, p90, max,
                static_cast<long long>(millis.size()));
    std::fflush(stdout);
    Bench::figure(what + QStringLiteral(", median"), median, QStringLiteral("ms"));
    Bench::figure(what + QStringLiteral(", 90th percentile"), p90, QStringLiteral("ms"));
    Bench::figure(what + QStringLiteral(", max"), max, QStringLiteral("ms"));
}

// Whether the folder holds a whole copy of at least `size` bytes and nothing being written.
bool copyWritten(const QString &folder, qsizetype size)
{
    bool whole = false;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (entry.fileName().contains(QLatin1String(".new-")))
            return false;
        whole = whole || (entry.fileName().endsWith(QLatin1String(".copy")) && entry.size() >= size);
    }
    return whole;
}

// The first change of the document, then the event loop's passes and a keystroke every 10 ms
// until `done` (the whole copy on disk) and `atLeastMs` have passed. Returns how long that took.
double firstChange(Subject &subject, const std::function<bool()> &done, double atLeastMs, bool writes)
{
    subject.goTo(subject.middle());
    QElapsedTimer since;
    since.start();
    const double first = subject.keystroke();
    QList<double> keys;
    double longestPass = 0, lastKey = elapsedMs(since), lastCheck = 0;
    bool written = false;
    while (elapsedMs(since) < 60000) {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longestPass = std::max(longestPass, elapsedMs(pass));
        const double now = elapsedMs(since);
        if (now - lastCheck >= 5) {
            lastCheck = now;
            written = written || done();
            if (written && now >= atLeastMs)
                break;
        }
        if (now - lastKey >= 10) {
            keys.append(subject.keystroke());
            lastKey = elapsedMs(since);
        }
    }
    const double took = elapsedMs(since);
    const QString tag = QStringLiteral(" [%1]").arg(subject.name);
    std::printf("%-62s %7.2f ms\n", qPrintable(QStringLiteral("first keystroke, with paint") + tag), first);
    if (writes)
        std::printf("%-62s %7.2f ms\n", qPrintable(QStringLiteral("first keystroke to the whole copy on disk") + tag), took);
    std::printf("%-62s %7.2f ms\n", qPrintable(QStringLiteral("longest event-loop pass meanwhile") + tag), longestPass);
    Bench::figure(QStringLiteral("first keystroke, with paint") + tag, first, QStringLiteral("ms"));
    if (writes)
        Bench::figure(QStringLiteral("first keystroke to the whole copy on disk") + tag, took, QStringLiteral("ms"));
    Bench::figure(QStringLiteral("longest event-loop pass meanwhile") + tag, longestPass, QStringLiteral("ms"));
    report(QStringLiteral("keystrokes meanwhile, one every 10 ms") + tag, keys);
    return took;
}

void keystrokes(Subject &copies, Subject &none, const QString &where, qsizetype (*position)(const Subject &), int reps)
{
    QList<double> with, without;
    copies.goTo(position(copies));
    none.goTo(position(none));
    for (int r = 0; r < reps; ++r) {
        with.append(copies.keystroke());
        Bench::settle(20);
        without.append(none.keystroke());
        Bench::settle(20);
    }
    report(QStringLiteral("keystroke %1, with paint [%2]").arg(where, copies.name), with);
    report(QStringLiteral("keystroke %1, with paint [%2]").arg(where, none.name), without);
}

// What a whole copy costs the drawing thread in either program: the text taken from the text area
// right after a keystroke in the middle, where the edit left Scintilla's gap.
void wholeText(Subject &subject, int reps)
{
    QList<double> taken;
    subject.goTo(subject.middle());
    for (int r = 0; r < reps; ++r) {
        subject.keystroke();
        QElapsedTimer timer;
        timer.start();
        const QByteArray text = subject.area->text();
        taken.append(elapsedMs(timer));
        if (text.size() != subject.area->length())
            std::printf("  the text came back %lld bytes long\n", static_cast<long long>(text.size()));
    }
    report(QStringLiteral("the whole text taken after a keystroke in the middle"), taken);
}

int measureTyping(int mib, int reps)
{
    QTemporaryDir folder;
    const QString recovery = folder.path() + QStringLiteral("/recovery");
    LocalRecoveryStore local(recovery);
    TimedRecoveryStore store(local);
    NullRecoveryStore nothing;
    Subject copies(QStringLiteral("copies kept"), store, 0);
    Subject none(QStringLiteral("no copies"), nothing, 960);
    const QByteArray document = Bench::makeDocument(qsizetype(mib) * 1024 * 1024, false);
    std::printf("document %lld bytes, CR LF lines; text areas %dx%d; copies in %s\n", static_cast<long long>(document.size()),
                copies.area->width(), copies.area->height(), qPrintable(recovery));
    for (Subject *subject : {&copies, &none})
        subject->area->loadBytes(document);
    Bench::waitUntilIdle(600000);
    {
        // The process's first keystroke in a large document runs cold paths that neither program
        // should pay alone.
        Subject warm(QStringLiteral("warm-up"), nothing, 480);
        warm.area->loadBytes(document);
        Bench::waitUntilIdle(600000);
        warm.goTo(warm.middle());
        warm.keystroke();
        warm.desktop.mainWindow().hide();
    }
    Bench::settle(200);

    const double took = firstChange(copies, [&] { return copyWritten(recovery, document.size()); }, 0, true);
    firstChange(none, [] { return true; }, took, false);
    Bench::figure(QStringLiteral("  of the first keystroke: the store's open() [copies kept]"), store.openMs(), QStringLiteral("ms"));
    Bench::figure(QStringLiteral("  of the first keystroke: the store's keepText() [copies kept]"), store.textMs(), QStringLiteral("ms"));
    Bench::waitUntilIdle(60000);

    keystrokes(copies, none, QStringLiteral("near the start"), [](const Subject &s) { return s.lineStart(10) + 5; }, reps);
    keystrokes(copies, none, QStringLiteral("in the middle"), [](const Subject &s) { return s.middle(); }, reps);
    keystrokes(copies, none, QStringLiteral("at the end"), [](const Subject &s) { return s.area->length(); }, reps);
    wholeText(none, reps);
    Bench::figure(QStringLiteral("the store's keepEdits() on the drawing thread, all keystrokes [copies kept]"), store.editsMs(),
                  QStringLiteral("ms"));
    return 0;
}

// Copies as a run leaves them when it dies: written and synced, never closed.
int leaveCopies(const QString &folder, int mib)
{
    LocalRecoveryStore store(folder);
    const QString refused = store.open();
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "no copies: %s\n", qPrintable(refused));
        return 1;
    }
    const QByteArray page = Bench::makeDocument(4096, false);
    store.keepText(1, {QString(), QStringLiteral("Untitled1"), true}, page);
    store.keepText(2, {QStringLiteral("/tmp/page.htm"), QStringLiteral("page.htm"), true}, page);
    store.keepEdits(2, {QStringLiteral("/tmp/page.htm"), QStringLiteral("page.htm"), true}, {{10, 0, "typed"}});
    if (mib > 0)
        store.keepText(3, {QStringLiteral("/tmp/large.htm"), QStringLiteral("large.htm"), true},
                       Bench::makeDocument(qsizetype(mib) * 1024 * 1024, false));
    // The store's end waits for what was asked; without close() every copy stays, as after a kill.
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    const auto option = [&args](const QString &name, int fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const qsizetype leaveAt = args.indexOf(QStringLiteral("--leave-copies"));
    if (leaveAt >= 0 && leaveAt + 1 < args.size()) {
        QCoreApplication core(argc, argv);
        return leaveCopies(args[leaveAt + 1], option(QStringLiteral("--mib"), 20));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    return measureTyping(option(QStringLiteral("--mib"), 20), option(QStringLiteral("--reps"), 25));
}
