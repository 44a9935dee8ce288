#pragma once

#include "ResidentMemory.h"
#include "desktop/Desktop.h"
#include "desktop/windows/MainWindow.h"

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

// The benchmarks run the program as main() makes it (a Desktop with no replacements); nothing
// there blocks unless a dialog is asked for, and the benchmarks ask for none.

namespace Bench {

// HTML-like lines of 60 to 100 characters, CR LF ended; or the same words with no line end at all.
QByteArray makeDocument(qsizetype size, bool singleLine);

double median(QList<double> values);
// Runs the event loop for a while, so that queued paints, timers and idle work have their turn.
void settle(int millis);
// Runs the event loop until background work (Scintilla's wrapping of lines not yet shown) has
// stopped: a 100 ms stretch with under 10 ms spent in event-loop passes longer than 0.5 ms.
// Returns the milliseconds it took, or -1 on timeout.
double waitUntilIdle(int timeoutMillis);
// Waits until the frame's window is on screen.
bool waitExposed(QWidget &window, int timeoutMillis = 10000);
// One figure for the driver's summary table: a tab-separated line starting with "@".
void figure(const QString &label, double value, const QString &unit, const QString &goal = QString());
// Prints a measurement's runs (-1: timed out) and their median on a line of its own, the label padded
// to labelWidth, and gives the median to the summary table; a run that timed out makes it -1 there.
void report(int labelWidth, const QString &label, const QList<double> &millis, const QString &goal = QString());

} // namespace Bench

// Counts the paint events of one widget, so a measurement can end when the result is on screen.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget);

    int paints() const { return m_paints; }
    // Processes events until a paint after `since` has been handled; false on timeout.
    bool waitForPaint(int since, int timeoutMillis = 60000);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_paints = 0;
};
