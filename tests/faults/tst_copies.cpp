// Two running copies of the program writing the one settings file: at once, and taking turns.
#include "CaseFolder.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "RecentWriter.h"
#include "core/files/RecentFiles.h"
#include "desktop/adapters/QtSettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString app = QStringLiteral("Nimbrel");
const QString recentSection = QStringLiteral("Recent Files");

// What one copy's writer said of its notes, read from its lines once. A count it did not print is -1.
struct CopyOutcome
{
    bool endedNormally = false;
    QByteArray errors;
    bool summarised = false;  // its summary line held all six counts
    int notes = -1;
    int menusWithPathTwice = -1;
    int ownPathMissing = -1;
    int malformedLists = -1;
    int mostShown = -1;
    int othersSeen = -1;
    QStringList firstMenuWithPathTwice;
    QStringList stuck;
    // Only the first copy says how its notes met the second's: held back by the lock, or inside the update together.
    int heldBack = -1;
    int together = -1;
};

CopyOutcome outcomeOf(const WriterRun &run)
{
    CopyOutcome outcome;
    outcome.endedNormally = run.endedNormally;
    outcome.errors = run.errors;
    const QStringList summary = run.fields(QStringLiteral("summary"));
    outcome.summarised = summary.size() == 6;
    if (outcome.summarised) {
        outcome.notes = summary[0].toInt();
        outcome.menusWithPathTwice = summary[1].toInt();
        outcome.ownPathMissing = summary[2].toInt();
        outcome.malformedLists = summary[3].toInt();
        outcome.mostShown = summary[4].toInt();
        outcome.othersSeen = summary[5].toInt();
    }
    outcome.firstMenuWithPathTwice = run.fields(QStringLiteral("duplicate"));
    outcome.stuck = run.fields(QStringLiteral("stuck"));
    const QStringList meetings = run.fields(QStringLiteral("meetings"));
    outcome.heldBack = meetings.value(0, QStringLiteral("-1")).toInt();
    outcome.together = meetings.value(1, QStringLiteral("-1")).toInt();
    return outcome;
}

// As the table shows a copy: how it ended and its counts, "?" for each when it printed none.
QString copyText(QChar copy, const CopyOutcome &outcome)
{
    const auto count = [&outcome](int value) { return outcome.summarised ? QString::number(value) : QStringLiteral("?"); };
    const QString twiceShown = outcome.firstMenuWithPathTwice.join(QStringLiteral(", "));
    return QStringLiteral("copy %1 %2, saw the other's paths after %3 of its %4 notes, a path twice in its menu "
                          "after %5%6, its new path missing after %7")
        .arg(copy)
        .arg(outcome.endedNormally ? QStringLiteral("ended normally") : QStringLiteral("FAILED"), count(outcome.othersSeen),
             count(outcome.notes), count(outcome.menusWithPathTwice),
             twiceShown.isEmpty() ? QString() : QStringLiteral(" (first: [%1])").arg(twiceShown), count(outcome.ownPathMissing));
}

// The paths of those names in the folder.
QStringList inFolder(const QString &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

// Another copy's update, as it ends in the millisecond of this copy's last look: the file replaced by one
// of the same size whose stamp, in whole milliseconds, is the one it had. False when that could not be.
bool leaveAsAnotherCopy(const QString &file, const QStringList &list)
{
    const QDateTime stamp = QFileInfo(file).lastModified();
    const qint64 size = QFileInfo(file).size();
    const QString written = file + QStringLiteral(".other");
    {
        QSettings other(written, QSettings::IniFormat);
        other.beginGroup(recentSection);
        for (int number = 1; number <= list.size(); ++number)
            other.setValue(RecentFiles::key(number), list[number - 1]);
    }
    QFile replaced(file);
    return std::rename(QFile::encodeName(written).constData(), QFile::encodeName(file).constData()) == 0
           && replaced.open(QIODevice::ReadOnly) && replaced.setFileTime(stamp, QFileDevice::FileModificationTime)
           && QFileInfo(file).size() == size;
}

} // namespace

class RunningCopiesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copiesWritingAtOnce_data();
    void copiesWritingAtOnce();
    void fileOpenedInTwoCopies_data();
    void fileOpenedInTwoCopies();
    void listLeftInTheSameMillisecond_data();
    void listLeftInTheSameMillisecond();

private:
    // Reads through m_dir, so it may be called only between init() and cleanup().
    QString config() const { return m_dir->config(); }

    std::optional<CaseFolder> m_dir;
};

void RunningCopiesTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

void RunningCopiesTest::cleanup()
{
    m_dir.reset();
}

void RunningCopiesTest::copiesWritingAtOnce_data()
{
    QTest::addColumn<int>("pathsEach");
    QTest::newRow("two copies at once, 40 paths each, each note meeting one of the other's") << 40;
}

void RunningCopiesTest::copiesWritingAtOnce()
{
    QFETCH(int, pathsEach);

    // Each note of the first copy meets one of the second's: the second asks for its update while the
    // first is inside its own, about to write the newest key.
    const QString steps = m_dir->filePath(QStringLiteral("steps"));
    QVERIFY(QDir().mkdir(steps));
    const QStringList roles {QStringLiteral("first"), QStringLiteral("second")};
    const int copies = int(roles.size());
    QList<std::shared_ptr<QProcess>> writers;
    QStringList prefixes;
    for (int copy = 0; copy < copies; ++copy) {
        prefixes << QStringLiteral("/docs/copy%1/page").arg(QChar(u'A' + copy));
        writers << startWriter(m_dir->path(), {QStringLiteral("note"), roles[copy], prefixes.last(), QString::number(pathsEach), steps},
                               false);
        QVERIFY(writers.last()->waitForStarted());
    }
    QList<CopyOutcome> outcomes;
    for (const auto &writer : writers)
        outcomes << outcomeOf(finishWriter(*writer));

    QStringList perCopy;
    QStringList lastNoted;
    for (int copy = 0; copy < copies; ++copy) {
        perCopy << copyText(QChar(u'A' + copy), outcomes[copy]);
        lastNoted << prefixes[copy] + QString::number(pathsEach - 1);
    }
    const CopyOutcome &first = outcomes[0];

    QSettings reader(settingsFile(config()), QSettings::IniFormat);
    const RecentEntries stored = QtSettingsStore().section(app, recentSection);
    const QStringList list = valuesOf(stored);
    const QStringList twice = duplicatesIn(list);
    FaultEditor next;
    QVERIFY(next.start());
    const QStringList nextRun = next.shownRecentFiles();
    const bool fromTheCopies = std::all_of(list.begin(), list.end(), [&prefixes](const QString &value) {
        return std::any_of(prefixes.begin(), prefixes.end(), [&value](const QString &prefix) { return value.startsWith(prefix); });
    });
    FaultReport::line(QStringLiteral("Settings written by running copies"), QString::fromUtf8(QTest::currentDataTag()),
                      {malformation(stored).isEmpty() ? QStringLiteral("list well-formed (%1 keys)").arg(stored.size())
                                                      : QStringLiteral("list MALFORMED: ") + malformation(stored),
                       QStringLiteral("final list ") + listText(list),
                       twice.isEmpty() ? QStringLiteral("no path twice in it") : QStringLiteral("listed twice: ") + twice.join(u' '),
                       lastNoted.contains(list.value(0)) ? QStringLiteral("first entry is a copy's last path")
                                                         : QStringLiteral("first entry is not a copy's last path"),
                       QStringLiteral("of copy A's %1 notes, %2 found copy B waiting for the lock, %3 had it inside its update too")
                           .arg(pathsEach).arg(first.heldBack).arg(first.together),
                       perCopy.join(QStringLiteral("; ")), QStringLiteral("next run shows ") + listText(nextRun)});

    for (const CopyOutcome &outcome : outcomes)
        QVERIFY2(outcome.stuck.isEmpty(), qPrintable(outcome.stuck.join(u' ')));
    // Every note met one of the other copy's, and the lock kept them apart each time.
    QCOMPARE(first.together, 0);
    QCOMPARE(first.heldBack, pathsEach);

    for (const CopyOutcome &outcome : outcomes) {
        QVERIFY2(outcome.endedNormally, outcome.errors.constData());
        QVERIFY2(outcome.summarised, "the writer printed no summary of six counts");
        QCOMPARE(outcome.notes, pathsEach);
        // Each time a copy read the list back it was well-formed and its menu had at most four files.
        QCOMPARE(outcome.malformedLists, 0);
        QVERIFY(outcome.mostShown <= RecentFiles::MaxEntries);
        // Each note is one update of the store: no copy ever showed a path twice or lost its own.
        QCOMPARE(outcome.menusWithPathTwice, 0);
        QCOMPARE(outcome.ownPathMissing, 0);
    }
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u' ')));
    QCOMPARE(reader.status(), QSettings::NoError);
    QVERIFY2(malformation(stored).isEmpty(), qPrintable(malformation(stored)));
    QCOMPARE(stored.size(), RecentFiles::MaxEntries);
    QVERIFY(fromTheCopies);
    QCOMPARE(nextRun, list);
}

void RunningCopiesTest::fileOpenedInTwoCopies_data()
{
    QTest::addColumn<QStringList>("listed");  // the list both copies show as they start
    QTest::addColumn<QString>("openedInFirst");
    QTest::addColumn<QString>("openedInSecond");
    QTest::addColumn<QStringList>("expected");

    // The second copy started with x.htm alone and does not show p.htm, but the file lists it by
    // the time the second opens it. Adding it by the copy's own list would give p.htm twice.
    QTest::newRow("a file the other copy listed since this one started")
        << QStringList {"x.htm"} << "p.htm" << "p.htm" << QStringList {"p.htm", "x.htm"};
    // The first copy makes the list y, p, x. Opening p.htm in the second leaves it in its place
    // behind y.htm; it is not moved to the front, and y.htm, which the second had not shown, is
    // not lost.
    QTest::newRow("a file both copies showed as they started")
        << QStringList {"p.htm", "x.htm"} << "y.htm" << "p.htm" << QStringList {"y.htm", "p.htm", "x.htm"};
    // The second copy, which knows x.htm only, must put q.htm before the p.htm that the first
    // added, not write its own old list over it.
    QTest::newRow("different files, one after the other")
        << QStringList {"x.htm"} << "p.htm" << "q.htm" << QStringList {"q.htm", "p.htm", "x.htm"};
}

// Two running copies, each with its own frame and menu, on the one settings file, taking turns.
void RunningCopiesTest::fileOpenedInTwoCopies()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, openedInFirst);
    QFETCH(QString, openedInSecond);
    QFETCH(QStringList, expected);

    const QString docs = m_dir->filePath(QStringLiteral("docs"));
    QVERIFY(QDir().mkdir(docs));
    const auto paths = [&docs](const QStringList &names) {
        QStringList list;
        for (const QString &name : names)
            list << docs + QLatin1Char('/') + name;
        return list;
    };
    // The lists may name a file twice, as in the first row; it is then written again with the same
    // bytes. The files have to exist, since the copies really open them.
    for (const QString &path : paths(listed + QStringList {openedInFirst, openedInSecond}))
        QVERIFY(writeBytes(path, QByteArrayLiteral("<HTML>\r\n")));
    QtSettingsStore store;
    // Keys count from 1 and the list from 0: with p.htm and x.htm listed, key(1) gets the path of
    // p.htm and key(2) that of x.htm.
    for (int number = 1; number <= listed.size(); ++number)
        store.setValue(app, recentSection, RecentFiles::key(number), paths(listed)[number - 1]);

    // Both copies start before either opens a file. If the second started after the first had
    // opened its file, it would read the new list and the case of an outdated menu would not
    // arise.
    FaultEditor first;
    QVERIFY(first.start());
    FaultEditor second;
    QVERIFY(second.start());
    first.open(paths({openedInFirst}).first());
    second.open(paths({openedInSecond}).first());

    const RecentEntries stored = store.section(app, recentSection);
    // The second copy wrote last, so its menu must agree with the file, including what the first
    // copy added.
    const QStringList secondShows = second.shownRecentFiles();
    const QStringList twice = duplicatesIn(valuesOf(stored));
    FaultReport::line(QStringLiteral("Settings written by running copies"), QString::fromUtf8(QTest::currentDataTag()),
                      {QStringLiteral("list %1, the first copy opened %2, then the second %3")
                           .arg(listText(listed), openedInFirst, openedInSecond),
                       QStringLiteral("file lists ") + FaultReport::shown(listText(valuesOf(stored)), docs),
                       QStringLiteral("second copy's menu shows ") + FaultReport::shown(listText(secondShows), docs),
                       twice.isEmpty() ? QStringLiteral("no path twice")
                                       : QStringLiteral("LISTED TWICE: ") + FaultReport::shown(twice.join(u' '), docs)});

    QVERIFY2(malformation(stored).isEmpty(), qPrintable(malformation(stored)));
    // Neither copy may have shown a message: a file that failed to open would make the lists below
    // mean something else.
    QCOMPARE(first.fakes.messages.shown.size() + second.fakes.messages.shown.size(), 0);
    QCOMPARE(valuesOf(stored), paths(expected));
    QCOMPARE(secondShows, paths(expected));
}

void RunningCopiesTest::listLeftInTheSameMillisecond_data()
{
    QTest::addColumn<QStringList>("lastSeen");    // the list as this copy last read it
    QTest::addColumn<QStringList>("leftByOther"); // as the other copy's update left it, same size, same millisecond
    QTest::addColumn<QStringList>("expected");    // the list once this copy opened f.htm

    QTest::newRow("the other copy's note") << QStringList {"a.htm", "b.htm", "c.htm", "d.htm"}
                                           << QStringList {"e.htm", "a.htm", "b.htm", "c.htm"}
                                           << QStringList {"f.htm", "e.htm", "a.htm", "b.htm"};
    QTest::newRow("the other copy's note, seen half done") << QStringList {"a.htm", "a.htm", "b.htm", "c.htm"}
                                                           << QStringList {"e.htm", "a.htm", "b.htm", "c.htm"}
                                                           << QStringList {"f.htm", "e.htm", "a.htm", "b.htm"};
}

// A note reads the list the other copy's update left, though it came in the millisecond of this copy's
// last look and is of the same size: what this copy kept of the file is not taken for the file.
void RunningCopiesTest::listLeftInTheSameMillisecond()
{
    QFETCH(QStringList, lastSeen);
    QFETCH(QStringList, leftByOther);
    QFETCH(QStringList, expected);

    const QString docs = m_dir->filePath(QStringLiteral("docs"));
    QVERIFY(QDir().mkdir(docs));
    const QString opened = inFolder(docs, {"f.htm"}).first();
    QVERIFY(writeBytes(opened, QByteArrayLiteral("<HTML>\r\n")));
    QtSettingsStore store;
    for (int number = 1; number <= lastSeen.size(); ++number)
        store.setValue(app, recentSection, RecentFiles::key(number), inFolder(docs, lastSeen)[number - 1]);

    FaultEditor editor;
    QVERIFY(editor.start());
    QVERIFY2(leaveAsAnotherCopy(settingsFile(config()), inFolder(docs, leftByOther)),
             "the other copy's list could not be left at the same size and stamp");
    editor.open(opened);

    const QStringList stored = valuesOf(store.section(app, recentSection));
    const QStringList shown = editor.shownRecentFiles();
    FaultReport::line(QStringLiteral("Settings written by running copies"), QString::fromUtf8(QTest::currentDataTag()),
                      {QStringLiteral("this copy saw %1, the other left %2 in the same millisecond, then f.htm opened")
                           .arg(listText(lastSeen), listText(leftByOther)),
                       QStringLiteral("file lists ") + FaultReport::shown(listText(stored), docs),
                       QStringLiteral("menu shows ") + FaultReport::shown(listText(shown), docs)});

    QCOMPARE(stored, inFolder(docs, expected));
    QCOMPARE(shown, inFolder(docs, expected));
}

QTEST_MAIN(RunningCopiesTest)
#include "tst_copies.moc"
