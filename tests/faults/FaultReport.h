#pragma once

#include <QString>
#include <QStringList>

class FakeMessageBox;

// One line per fault case on standard output, from which the table of the program's answers to
// faults is made: FAULT-CASE <tab> kind <tab> case <tab> what the program did.
namespace FaultReport {

void line(const QString &kind, const QString &caseName, const QStringList &observations);

// A text as the table shows it: the test's temporary folder as <dir>, tabs and line ends escaped.
QString shown(const QString &text, const QString &folder = QString());

// The messages the program showed, quoted, or that it showed none.
QString messages(const FakeMessageBox &box, const QString &folder = QString());

} // namespace FaultReport
