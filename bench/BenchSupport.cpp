/*
 * Gives measurements repeatable input, ways to wait on the Qt event loop, and printed results. The
 * waits poll: they process events on the calling thread until a condition holds or time runs out,
 * so one slow handler can carry them past their limit. Results go through report, which takes the
 * median of the finished runs and hands it to figure for the tab-separated line.
 */
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>

QByteArray Bench::makeDocument(qsizetype size, bool singleLine)
{
    static const char *const words[] = {"<p>", "</p>", "<b>", "</b>", "<a href=\"page.htm\">", "</a>", "the",
                                        "editor", "keeps", "every", "byte", "&amp;", "line", "end", "as", "read",
                                        "<i>", "</i>", "table", "<td>", "</td>", "of", "contents", "&nbsp;"};
    constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));
    QByteArray text;
    // The last line starts below size and adds at most 99 + 20 characters and a two-byte end, so
    // 128 spare bytes spare a reallocation.
    text.reserve(size + 128);
    // A fixed seed gives the same bytes on every run; unsigned arithmetic lets the product wrap.
    quint32 seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    while (text.size() < size) {
        const qsizetype lineStart = text.size();
        const int target = 60 + int(next() % 41);
        while (text.size() - lineStart < target) {
            text.append(words[next() % wordCount]);
            text.append(' ');
        }
        text.append(singleLine ? "  " : "\r\n");
    }
    // The cut gives the exact size, even through a word or between CR and LF.
    text.truncate(size);
    return text;
}

double Bench::median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // For 4, 1, 3, 2 the sorted middle pair is 2 and 3, giving 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Bench::settle(int millis)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < millis)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double Bench::waitUntilIdle(int timeoutMillis)
{
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < timeoutMillis) {
        QElapsedTimer window;
        window.start();
        qint64 busy = 0;
        while (window.elapsed() < 100) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // Short passes are left out, so the cost of polling an empty queue does not count as
            // work.
            if (pass.nsecsElapsed() > 500000)
                busy += pass.nsecsElapsed();
        }
        if (busy < 10000000)
            return double(total.nsecsElapsed() - window.nsecsElapsed()) / 1e6;
    }
    return -1;
}

bool Bench::waitExposed(QWidget &window, int timeoutMillis)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMillis) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The handle is null until the widget has a native window.
        if (window.windowHandle() && window.windowHandle()->isExposed())
            return true;
    }
    return false;
}

void Bench::figure(const QString &label, double value, const QString &unit, const QString &goal)
{
    std::printf("@\t%s\t%.3f\t%s\t%s\n", qPrintable(label), value, qPrintable(unit), qPrintable(goal));
    std::fflush(stdout);
}

void Bench::report(int labelWidth, const QString &label, const QList<double> &millis, const QString &goal)
{
    QList<double> done;
    QString all;
    for (double ms : millis) {
        all += ms < 0 ? QStringLiteral(" timeout") : QStringLiteral(" %1").arg(ms, 0, 'f', 2);
        if (ms >= 0)
            done.append(ms);
    }
    std::printf("%-*s median %10.2f ms  (%s)\n", labelWidth, qPrintable(label), median(done), qPrintable(all.trimmed()));
    std::fflush(stdout);
    const bool timedOut = done.size() != millis.size();
    figure(timedOut ? label + QStringLiteral(" (timed out)") : label, timedOut ? -1 : median(done), QStringLiteral("ms"), goal);
}

PaintWatch::PaintWatch(QWidget *widget) : QObject(widget)
{
    widget->installEventFilter(this);
}

bool PaintWatch::waitForPaint(int since, int timeoutMillis)
{
    QElapsedTimer timer;
    timer.start();
    // Take since from paints() before the action being timed; a paint that arrived before this
    // call then counts too.
    while (m_paints <= since) {
        if (timer.elapsed() > timeoutMillis)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

bool PaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        ++m_paints;
    // The base class returns false, so the widget still gets its paint.
    return QObject::eventFilter(watched, event);
}
