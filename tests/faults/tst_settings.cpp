// The settings file damaged or locked away: the program starts, works and keeps the list well-formed.
#include "CaseFolder.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "RecentWriter.h"
#include "core/files/RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

// Runs a table of cases in which the settings file is damaged or locked before the program starts.
// Each row's damage function prepares the file, then a separate writer process starts, notes two
// paths and reports its list at both moments. The test next reads the file and its folder from
// disk, and only then starts an editor in its own process to see what a following run shows. The
// expected columns therefore cover three things that can differ: the writer's list in memory, the
// bytes on disk and the list read back from them.
const QByteArray validFile = "[Recent%20Files]\nRecentFile1=/docs/kept one.htm\nRecentFile2=/docs/kept two.htm\n";
// The order matters: the second path is noted last, so the expected lists put it first. Its
// ampersand also exercises the menu text check at the end of the test.
const QStringList notedPaths {QStringLiteral("/docs/one.htm"), QStringLiteral("/docs/Tom & Jerry.htm")};

// Puts the settings file in place as a row has it, and where the row says so, locks its folder.
using Damage = void (*)(const QString &file, const QByteArray &content);

// A failed QCOMPARE returns from this helper alone, not from its caller, so code that depends on
// the mode has to ask QTest::currentTestFailed().
void chmodPath(const QString &path, mode_t mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}
// Sets the mode explicitly, so that the umask of the test run does not decide who may read the
// file.
void written(const QString &file, const QByteArray &content)
{
    QVERIFY(writeBytes(file, content));
    chmodPath(file, 0644);
}
void folderInPlace(const QString &file, const QByteArray &)
{
    QVERIFY(QDir().mkdir(file));
}
// The content goes in first, because mode 000 would stop an ordinary user from writing it
// afterwards.
void unreadable(const QString &file, const QByteArray &content)
{
    written(file, content);
    chmodPath(file, 0);
}
// Only the file refuses writing here. The folder is open to all, so nobody could still create
// other files beside it, and the entry comparison would show them.
void readOnlyFile(const QString &file, const QByteArray &content)
{
    written(file, content);
    chmodPath(file, 0444);
    chmodPath(QFileInfo(file).path(), 0777);
}
// The reverse of readOnlyFile: the file itself is writable by all, but mode 0555 on its folder
// lets nobody create, rename or remove a name there.
void readOnlyFolder(const QString &file, const QByteArray &content)
{
    written(file, content);
    chmodPath(file, 0666);
    chmodPath(QFileInfo(file).path(), 0555);
}

} // namespace

// Lets QtTest carry the function pointer as a column value through addColumn and QFETCH.
Q_DECLARE_METATYPE(Damage)

class SettingsFileTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void damagedSettingsFile_data();
    void damagedSettingsFile();

private:
    QString config() const { return m_dir->config(); }
    QString folder() const { return config() + QStringLiteral("/Nimbrel"); }

    // Holds a value only between init() and cleanup(), which QtTest calls around each row;
    // config() and folder() dereference it and must not be used outside that span.
    std::optional<CaseFolder> m_dir;
};

void SettingsFileTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(folder()));
}

void SettingsFileTest::cleanup()
{
    m_dir.reset();
}

void SettingsFileTest::damagedSettingsFile_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<QStringList>("shownAtStart");
    QTest::addColumn<QStringList>("shownAfter");
    QTest::addColumn<QByteArray>("fileAfter");
    // Where fileAfter stands in the file: "whole", its "end" after what Qt kept of the damaged part, or
    // anywhere "in" it, beside what Qt kept.
    QTest::addColumn<QString>("fileAfterIs");
    QTest::addColumn<QStringList>("shownNextRun");

    QByteArray binary;
    // 37 is odd, so every run of 256 steps gives each byte value once, and 1024 steps give four
    // such rounds. Step 7, for example, gives 259 % 256 = 3.
    for (int byte = 0; byte < 1024; ++byte)
        binary += char((byte * 37) % 256);
    const QByteArray rewritten = "[Recent%20Files]\nRecentFile1=/docs/Tom & Jerry.htm\nRecentFile2=/docs/one.htm\n";
    const QStringList newest {notedPaths[1], notedPaths[0]};
    const QStringList kept {QStringLiteral("/docs/kept one.htm"), QStringLiteral("/docs/kept two.htm")};
    const QStringList fourNewest {notedPaths[1], notedPaths[0], QStringLiteral("/docs/a.htm"), QStringLiteral("/docs/b.htm")};

    QTest::newRow("garbage bytes")
        << &written << QByteArray("[[[\n=====\n###\n\\\\\\\n[Recent Files\nRecentFile1\n=x\n\"\"\"\n") << false
        << QStringList() << newest << rewritten << "in" << newest;
    QTest::newRow("binary file") << &written << binary << false << QStringList() << newest << rewritten << "end" << newest;
    // The last line has no newline and its path is cut to c.h, yet it counts as an entry at the
    // start. Noting two paths makes five candidates, and the expected list of four drops that
    // oldest one.
    QTest::newRow("truncated in the middle of a line")
        << &written << QByteArray("[Recent%20Files]\nRecentFile1=/docs/a.htm\nRecentFile2=/docs/b.htm\nRecentFile3=/docs/c.h")
        << false << QStringList {"/docs/a.htm", "/docs/b.htm", "/docs/c.h"} << fourNewest
        << QByteArray("[Recent%20Files]\nRecentFile1=/docs/Tom & Jerry.htm\nRecentFile2=/docs/one.htm\n"
                      "RecentFile3=/docs/a.htm\nRecentFile4=/docs/b.htm\n")
        << "whole" << fourNewest;
    QTest::newRow("a folder in place of Nimbrel.conf")
        << &folderInPlace << QByteArray() << false << QStringList() << QStringList() << QByteArray() << "whole" << QStringList();
    // Nothing is shown during the run, even after the two notes, but the bytes stay intact. The
    // test restores the mode before the next run, which therefore shows the old list.
    QTest::newRow("unreadable (mode 000, as nobody)")
        << &unreadable << validFile << true << QStringList() << QStringList() << validFile << "whole" << kept;
    // The store keeps what it could not write for the rest of the run; the next run has the old list.
    QTest::newRow("read-only file (as nobody)")
        << &readOnlyFile << validFile << true << kept << QStringList(newest + kept) << validFile << "whole" << kept;
    QTest::newRow("read-only folder (as nobody)")
        << &readOnlyFolder << validFile << true << kept << QStringList(newest + kept) << validFile << "whole" << kept;
}

void SettingsFileTest::damagedSettingsFile()
{
    QFETCH(Damage, damage);
    QFETCH(QByteArray, content);
    QFETCH(bool, asNobody);
    QFETCH(QStringList, shownAtStart);
    QFETCH(QStringList, shownAfter);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QString, fileAfterIs);
    const bool wholeFile = fileAfterIs == QLatin1StringView("whole");
    QFETCH(QStringList, shownNextRun);

    const QString file = settingsFile(config());
    const bool folderInstead = damage == &folderInPlace;
    // Gives the folder a known mode that nobody can enter; this comes before the damage because
    // readOnlyFolder narrows it again.
    chmodPath(folder(), 0755);
    damage(file, content);
    if (QTest::currentTestFailed())
        return;
    // Taken after the damage, so the settings file or the folder in its place is already counted
    // and only what the run adds or removes makes a difference.
    const QStringList entriesBefore = folderEntries(folder());

    // The rows about permissions run as nobody because root is not held back by mode bits.
    std::unique_ptr<QProcess> writer = startWriter(m_dir->path(), QStringList {QStringLiteral("start")} + notedPaths, asNobody);
    const WriterRun run = finishWriter(*writer);
    // The test reads what is left, also when it does not run as root.
    chmodPath(folder(), 0755);
    // A folder is left out because mode 0644 would take away its search permission.
    if (!folderInstead)
        chmodPath(file, 0644);

    const QStringList atStart = run.items(QStringLiteral("started"));
    const QStringList after = run.items(QStringLiteral("noted"));
    const RecentEntries stored = run.entries(QStringLiteral("noted"));
    const bool isFolder = QFileInfo(file).isDir();
    const QByteArray bytesAfter = isFolder ? QByteArray() : fileBytes(file);
    const QStringList entriesAfter = folderEntries(folder());
    // Started only after the bytes and entries have been collected, so nothing this editor does
    // can be mistaken for the writer's work.
    FaultEditor next;
    QVERIFY(next.start());
    const QStringList nextRun = next.shownRecentFiles();

    // Worked out ahead of the checks because the report line needs it too.
    const bool asExpected = wholeFile                                  ? bytesAfter == fileAfter
                            : fileAfterIs == QLatin1StringView("end") ? bytesAfter.endsWith(fileAfter)
                                                                       : bytesAfter.contains(fileAfter);
    const QString fileState = isFolder ? (folderEntries(file).isEmpty() ? QStringLiteral("still an empty folder")
                                                                        : QStringLiteral("a folder with entries"))
                              : bytesAfter == content ? QStringLiteral("file byte-for-byte unchanged")
                              : !asExpected           ? QStringLiteral("file now UNEXPECTED: ") + QString::fromUtf8(bytesAfter)
                              : wholeFile ? QStringLiteral("file rewritten as \"%1\"").arg(FaultReport::shown(QString::fromUtf8(bytesAfter)))
                              : QStringLiteral("file rewritten: the list %1, beside %2 bytes Qt kept of the damage")
                                    .arg(fileAfterIs == QLatin1StringView("end") ? QStringLiteral("at its end") : QStringLiteral("in it"))
                                    .arg(bytesAfter.size() - fileAfter.size());
    // Reported before the checks below, since the first one that fails leaves the function and the
    // line would be lost.
    FaultReport::line(QStringLiteral("Settings file"), QString::fromUtf8(QTest::currentDataTag()),
                      {QStringLiteral("started, menu showed ") + listText(atStart),
                       QStringLiteral("after two Opens it showed ") + listText(after), fileState,
                       entriesAfter == entriesBefore ? QStringLiteral("nothing else left in the folder")
                                                     : QStringLiteral("folder now holds ") + entriesAfter.join(u' '),
                       QStringLiteral("next run shows ") + listText(nextRun),
                       QStringLiteral("the copy %1, %2")
                           .arg(run.endedNormally ? "ended normally" : "CRASHED or failed",
                                run.fields(QStringLiteral("message")).isEmpty() ? QStringLiteral("no message")
                                                                                : QStringLiteral("a message shown"))});

    QVERIFY2(run.endedNormally, run.errors.constData());
    QVERIFY(run.fields(QStringLiteral("message")).isEmpty());

    QCOMPARE(atStart, shownAtStart);
    QCOMPARE(after, shownAfter);
    QVERIFY2(malformation(stored).isEmpty(), qPrintable(malformation(stored)));
    QVERIFY(after.size() <= RecentFileItems::Count);
    if (folderInstead) {
        QVERIFY(isFolder);
        QCOMPARE(folderEntries(file), QStringList());
    } else if (wholeFile) {
        QCOMPARE(bytesAfter, fileAfter);
    } else {
        QVERIFY2(asExpected, bytesAfter.constData());
        // Catches damaged entries left beside the new list. The group header does not match,
        // having %20 in the middle, so the rewritten text counts two, one for each key.
        QCOMPARE(bytesAfter.count("RecentFile"), fileAfter.count("RecentFile"));
    }
    QCOMPARE(entriesAfter, entriesBefore);
    // The next run (as root, who may read any of these) shows what the file holds now, literally.
    QVERIFY(nextRun.size() <= RecentFiles::MaxEntries);
    QCOMPARE(nextRun, shownNextRun);
    // Qt takes a single ampersand in an action's text as a shortcut mark, so the path with "Tom &
    // Jerry" must appear as "Tom && Jerry" to be shown literally.
    const QList<QAction *> items = next.visibleRecentItems();
    for (int index = 0; index < items.size(); ++index)
        QCOMPARE(items[index]->text(), QString(nextRun[index]).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

QTEST_MAIN(SettingsFileTest)
#include "tst_settings.moc"
