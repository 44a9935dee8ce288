/*
 * Prints fault-test observations as single tab-separated lines. Each field passes through shown(),
 * which escapes tabs and line breaks so they cannot split a field or a line.
 */
#include "FaultReport.h"

#include "FakePlatform.h"

#include <cstdio>

namespace FaultReport {

void line(const QString &kind, const QString &caseName, const QStringList &observations)
{
    // Passing the three fields in one arg() call keeps a "%2" inside a case name from being
    // replaced.
    const QByteArray text = QStringLiteral("FAULT-CASE\t%1\t%2\t%3\n")
                                .arg(shown(kind), shown(caseName), shown(observations.join(QStringLiteral("; "))))
                                .toUtf8();
    // Written straight to the stream the test log also goes to, so the line is never split by it.
    std::fflush(stdout);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

QString shown(const QString &text, const QString &folder)
{
    QString result = text;
    // The check is needed because replacing an empty string would insert the marker around every
    // character.
    if (!folder.isEmpty())
        result.replace(folder, QStringLiteral("<dir>"));
    return result.replace(QLatin1Char('\t'), QStringLiteral("\\t"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

QString messages(const FakeMessageBox &box, const QString &folder)
{
    if (box.shown.isEmpty())
        return QStringLiteral("no message");
    QStringList quoted;
    // Two messages A and B become "A" shown, "B" shown.
    for (const FakeMessageBox::Shown &message : box.shown)
        quoted << QLatin1Char('"') + shown(message.message, folder) + QStringLiteral("\" shown");
    return quoted.join(QStringLiteral(", "));
}

} // namespace FaultReport
