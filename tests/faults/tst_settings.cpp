// The settings file damaged or locked away: the program starts, works and keeps the list well-formed.
#include "CaseFolder.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "RecentWriter.h"
#include "files/RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

const QByteArray validFile = "[Recent%20Files]\nRecentFile1=/docs/kept one.htm\nRecentFile2=/docs/kept two.htm\n";
const QStringList notedPaths {QStringLiteral("/docs/one.htm"), QStringLiteral("/docs/Tom & Jerry.htm")};

} // namespace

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
    QTest::addColumn<QString>("setup");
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
    for (int byte = 0; byte < 1024; ++byte)
        binary += char((byte * 37) % 256);
    const QByteArray rewritten = "[Recent%20Files]\nRecentFile1=/docs/Tom & Jerry.htm\nRecentFile2=/docs/one.htm\n";
    const QStringList newest {notedPaths[1], notedPaths[0]};
    const QStringList kept {QStringLiteral("/docs/kept one.htm"), QStringLiteral("/docs/kept two.htm")};
    const QStringList fourNewest {notedPaths[1], notedPaths[0], QStringLiteral("/docs/a.htm"), QStringLiteral("/docs/b.htm")};

    QTest::newRow("garbage bytes")
        << "write" << QByteArray("[[[\n=====\n###\n\\\\\\\n[Recent Files\nRecentFile1\n=x\n\"\"\"\n") << false
        << QStringList() << newest << rewritten << "in" << newest;
    QTest::newRow("binary file") << "write" << binary << false << QStringList() << newest << rewritten << "end" << newest;
    QTest::newRow("truncated in the middle of a line")
        << "write" << QByteArray("[Recent%20Files]\nRecentFile1=/docs/a.htm\nRecentFile2=/docs/b.htm\nRecentFile3=/docs/c.h")
        << false << QStringList {"/docs/a.htm", "/docs/b.htm", "/docs/c.h"} << fourNewest
        << QByteArray("[Recent%20Files]\nRecentFile1=/docs/Tom & Jerry.htm\nRecentFile2=/docs/one.htm\n"
                      "RecentFile3=/docs/a.htm\nRecentFile4=/docs/b.htm\n")
        << "whole" << fourNewest;
    QTest::newRow("a folder in place of Nimbrel.conf")
        << "folder" << QByteArray() << false << QStringList() << QStringList() << QByteArray() << "whole" << QStringList();
    QTest::newRow("unreadable (mode 000, as nobody)")
        << "unreadable" << validFile << true << QStringList() << QStringList() << validFile << "whole" << kept;
    // The store keeps what it could not write for the rest of the run; the next run has the old list.
    QTest::newRow("read-only file (as nobody)")
        << "read-only file" << validFile << true << kept << QStringList(newest + kept) << validFile << "whole" << kept;
    QTest::newRow("read-only folder (as nobody)")
        << "read-only folder" << validFile << true << kept << QStringList(newest + kept) << validFile << "whole" << kept;
}

void SettingsFileTest::damagedSettingsFile()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, content);
    QFETCH(bool, asNobody);
    QFETCH(QStringList, shownAtStart);
    QFETCH(QStringList, shownAfter);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QString, fileAfterIs);
    const bool wholeFile = fileAfterIs == QLatin1StringView("whole");
    QFETCH(QStringList, shownNextRun);

    const QString file = settingsFile(config());
    const QByteArray name = QFile::encodeName(file);
    if (setup == QLatin1StringView("folder")) {
        QVERIFY(QDir().mkdir(file));
    } else {
        QVERIFY(writeBytes(file, content));
        QCOMPARE(::chmod(name.constData(), 0644), 0);
    }
    mode_t folderMode = 0755;
    if (setup == QLatin1StringView("unreadable"))
        QCOMPARE(::chmod(name.constData(), 0), 0);
    if (setup == QLatin1StringView("read-only file")) {
        QCOMPARE(::chmod(name.constData(), 0444), 0);
        folderMode = 0777;
    }
    if (setup == QLatin1StringView("read-only folder")) {
        QCOMPARE(::chmod(name.constData(), 0666), 0);
        folderMode = 0555;
    }
    QCOMPARE(::chmod(QFile::encodeName(folder()).constData(), folderMode), 0);
    const QStringList entriesBefore = folderEntries(folder());

    std::unique_ptr<QProcess> writer = startWriter(m_dir->path(), QStringList {QStringLiteral("start")} + notedPaths, asNobody);
    const WriterRun run = finishWriter(*writer);
    // The test reads what is left, also when it does not run as root.
    QCOMPARE(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    if (setup != QLatin1StringView("folder"))
        QCOMPARE(::chmod(name.constData(), 0644), 0);

    const QStringList atStart = run.items(QStringLiteral("started"));
    const QStringList after = run.items(QStringLiteral("noted"));
    const RecentEntries stored = run.entries(QStringLiteral("noted"));
    const bool isFolder = QFileInfo(file).isDir();
    const QByteArray bytesAfter = isFolder ? QByteArray() : fileBytes(file);
    const QStringList entriesAfter = folderEntries(folder());
    FaultEditor next;
    QVERIFY(next.start());
    const QStringList nextRun = next.shownRecentFiles();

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
    if (setup == QLatin1StringView("folder")) {
        QVERIFY(isFolder);
        QCOMPARE(folderEntries(file), QStringList());
    } else if (wholeFile) {
        QCOMPARE(bytesAfter, fileAfter);
    } else {
        QVERIFY2(asExpected, bytesAfter.constData());
        QCOMPARE(bytesAfter.count("RecentFile"), fileAfter.count("RecentFile"));
    }
    QCOMPARE(entriesAfter, entriesBefore);
    // The next run (as root, who may read any of these) shows what the file holds now, literally.
    QVERIFY(nextRun.size() <= RecentFiles::MaxEntries);
    QCOMPARE(nextRun, shownNextRun);
    const QList<QAction *> items = next.visibleRecentItems();
    for (int index = 0; index < items.size(); ++index)
        QCOMPARE(items[index]->text(), QString(nextRun[index]).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

QTEST_MAIN(SettingsFileTest)
#include "tst_settings.moc"
