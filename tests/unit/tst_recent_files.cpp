// The recent-files list over a fake settings store and the five fake menu items.
#include "FakePlatform.h"
#include "core/files/RecentFiles.h"

#include <QTest>

namespace {

// The fake store files a section under application and section name joined by a slash, so this key
// reaches the same entries as value() called with the two names.
const QString sectionKey = QStringLiteral("Nimbrel/Recent Files");

// Lists the entries as key=value in the order the store holds them, so a comparison also fails
// when keys are right but out of order.
QStringList stored(const FakeSettingsStore &store)
{
    QStringList out;
    for (const auto &[key, value] : store.sections.value(sectionKey))
        out << key + QLatin1Char('=') + value;
    return out;
}

// Hidden items are skipped, so the result is what a user would read in the menu from top to
// bottom; a gap between visible items does not show.
QStringList shown(const FakeRecentFileItems &items)
{
    QStringList out;
    for (int i = 0; i < RecentFileItems::Count; ++i) {
        if (items.isItemVisible(i))
            out << items.itemCaption(i);
    }
    return out;
}

} // namespace

class RecentFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void noting_data();
    void noting();
    void emptyStoreChangesNothing();
    void restartShowsTheSameList();
    void valuesWrittenByOthers();
    void listFollowsTheStore_data();
    void listFollowsTheStore();
    void notingRereadsTheStore();
};

void RecentFilesTest::noting_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("store");
    QTest::addColumn<QStringList>("items");
    const QString a = QStringLiteral("/w/a.htm");
    QTest::newRow("first path") << QStringList {a} << QStringList {QStringLiteral("RecentFile1=/w/a.htm")}
                                << QStringList {a};
    // Noting /w/a.htm and then /w/b.htm puts b under key 1 and a under key 2. Noting a again finds
    // it listed and moves nothing, so a is not brought back to the top.
    QTest::newRow("the same path twice keeps its place")
        << QStringList {a, QStringLiteral("/w/b.htm"), a}
        << QStringList {QStringLiteral("RecentFile1=/w/b.htm"), QStringLiteral("RecentFile2=/w/a.htm")}
        << QStringList {QStringLiteral("/w/b.htm"), a};
    // Paths are compared with regard to letter case, so the second spelling is added as a new path
    // and pushes the first down to key 2.
    QTest::newRow("another letter case is another path")
        << QStringList {QStringLiteral("c:\\web\\a.htm"), QStringLiteral("C:\\WEB\\A.HTM")}
        << QStringList {QStringLiteral("RecentFile1=C:\\WEB\\A.HTM"), QStringLiteral("RecentFile2=c:\\web\\a.htm")}
        << QStringList {QStringLiteral("C:\\WEB\\A.HTM"), QStringLiteral("c:\\web\\a.htm")};
    // There are four keys. After A to D the keys 1 to 4 hold D, C, B, A; noting E shifts each one
    // up a key and A falls off the end.
    QTest::newRow("five paths drop the oldest")
        << QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}
        << QStringList {QStringLiteral("RecentFile1=E"), QStringLiteral("RecentFile2=D"), QStringLiteral("RecentFile3=C"),
                        QStringLiteral("RecentFile4=B")}
        << QStringList {QStringLiteral("E"), QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B")};
    // Nothing may be trimmed, quoted or escaped on the way, neither in the store nor in the
    // caption; the ampersand is not doubled for the menu.
    QTest::newRow("spaces, ampersand and tab kept exactly")
        << QStringList {QStringLiteral(" /w/R&D\tnotes ,;=#\"\\.htm ")}
        << QStringList {QStringLiteral("RecentFile1= /w/R&D\tnotes ,;=#\"\\.htm ")}
        << QStringList {QStringLiteral(" /w/R&D\tnotes ,;=#\"\\.htm ")};
}

void RecentFilesTest::noting()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, store);
    QFETCH(QStringList, items);
    FakePlatform fake;
    RecentFiles recent(fake.settings, fake.recentItems);
    for (const QString &path : paths)
        recent.noteRecentFile(path);
    QCOMPARE(stored(fake.settings), store);
    QCOMPARE(shown(fake.recentItems), items);
    QCOMPARE(recent.paths(), items);
    // The list holds at most four paths, so the fifth item, index 4, stays hidden even after five
    // have been noted.
    QVERIFY(!fake.recentItems.isItemVisible(4));
}

void RecentFilesTest::emptyStoreChangesNothing()
{
    FakePlatform fake;
    RecentFiles recent(fake.settings, fake.recentItems);
    recent.loadRecentMenu();
    QCOMPARE(fake.settings.writes, 0);
    QVERIFY(shown(fake.recentItems).isEmpty());
    // The item keeps its placeholder caption, and that placeholder must not pass for a listed
    // path.
    QCOMPARE(fake.recentItems.itemCaption(0), QStringLiteral("-"));
    QVERIFY(!recent.isRecentFile(QStringLiteral("-")));
}

void RecentFilesTest::restartShowsTheSameList()
{
    FakePlatform fake;
    {
        RecentFiles recent(fake.settings, fake.recentItems);
        for (const char *path : {"A", "B", "C"})
            recent.noteRecentFile(QString::fromLatin1(path));
    }
    // New items and a new RecentFiles share nothing with the first pair but the store, so the list
    // checked below can only have come from there.
    FakeRecentFileItems freshItems(fake.log);
    RecentFiles again(fake.settings, freshItems);
    again.loadRecentMenu();
    QCOMPARE(shown(freshItems), (QStringList {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
}

void RecentFilesTest::valuesWrittenByOthers()
{
    FakePlatform fake;
    auto &entries = fake.settings.sections[sectionKey];
    // A foreign key, an empty value and a number beyond the four keys stand among the usable
    // entries; loading must pass over all three and still reach key 3 behind the empty key 2.
    entries = {{QStringLiteral("Zebra"), QStringLiteral("/not/ours")},
               {QStringLiteral("RecentFile1"), QStringLiteral("/one")},
               {QStringLiteral("RecentFile2"), QString()},
               {QStringLiteral("RecentFile3"), QStringLiteral("/three")},
               {QStringLiteral("RecentFile9"), QStringLiteral("/nine")}};
    RecentFiles recent(fake.settings, fake.recentItems);
    recent.loadRecentMenu();
    QCOMPARE(shown(fake.recentItems), (QStringList {QStringLiteral("/one"), QStringLiteral("/three")}));

    // Each value moves up one key: /three goes from 3 to 4, the empty key 2 has nothing to give to
    // 3, /one goes from 1 to 2, and /new takes key 1.
    recent.noteRecentFile(QStringLiteral("/new"));
    // The empty key keeps what it held; nothing is ever deleted.
    QCOMPARE(fake.settings.value(QStringLiteral("Nimbrel"), QStringLiteral("Recent Files"), QStringLiteral("RecentFile4"), {}),
             QStringLiteral("/three"));
    QCOMPARE(fake.settings.value(QStringLiteral("Nimbrel"), QStringLiteral("Recent Files"), QStringLiteral("RecentFile2"), {}),
             QStringLiteral("/one"));
    // Each item shows its key: /three, kept under key 3 when the empty key 2 gave nothing to shift,
    // is listed under keys 3 and 4.
    QCOMPARE(shown(fake.recentItems), (QStringList {QStringLiteral("/new"), QStringLiteral("/one"), QStringLiteral("/three"),
                                                    QStringLiteral("/three")}));
}

using Entries = QList<QPair<QString, QString>>;

void RecentFilesTest::listFollowsTheStore_data()
{
    // What the store holds at the first read, what another copy (or a hand) left in it by the second,
    // and the list after the second: the list the menu shows, since items are never hidden.
    QTest::addColumn<Entries>("first");
    QTest::addColumn<Entries>("second");
    QTest::addColumn<QStringList>("paths");
    const QString k1 = RecentFiles::key(1), k2 = RecentFiles::key(2), k3 = RecentFiles::key(3);
    const QString a = QStringLiteral("/a"), b = QStringLiteral("/b"), c = QStringLiteral("/c");
    QTest::newRow("another copy added a path") << Entries {{k1, a}} << Entries {{k1, b}, {k2, a}} << QStringList {b, a};
    // /b disappears from the list once its key is emptied, but three items remain visible, so /c
    // is listed twice.
    QTest::newRow("an emptied value leaves its item showing the last one")
        << Entries {{k1, a}, {k2, b}, {k3, c}} << Entries {{k1, a}, {k2, QString()}, {k3, c}} << QStringList {a, c, c};
    // With nothing under key 1 the read has no effect at all: /c, newly stored under key 2, is not
    // picked up and the earlier /a and /b stay.
    QTest::newRow("key 1 emptied changes nothing")
        << Entries {{k1, a}, {k2, b}} << Entries {{k1, QString()}, {k2, c}} << QStringList {a, b};
    QTest::newRow("key 1 gone changes nothing") << Entries {{k1, a}} << Entries {{QStringLiteral("Zebra"), b}} << QStringList {a};
    // Key names must match exactly, including letter case and the absence of a leading zero, and
    // key 5 lies past the last one used. The misspelled entry standing first in the store does not
    // displace /a either.
    QTest::newRow("keys spelled otherwise are passed over")
        << Entries {}
        << Entries {{QStringLiteral("recentfile1"), b}, {k1, a}, {QStringLiteral("RecentFile01"), c}, {RecentFiles::key(5), c}}
        << QStringList {a};
}

// Both reads go through the same RecentFiles object, because the rows are about what survives from
// the first list when the second read finds less. The menu must agree with paths() after each
// read.
void RecentFilesTest::listFollowsTheStore()
{
    // The alias is needed here: the comma inside the pair type would otherwise split the macro's
    // arguments.
    QFETCH(Entries, first);
    QFETCH(Entries, second);
    QFETCH(QStringList, paths);
    FakePlatform fake;
    RecentFiles recent(fake.settings, fake.recentItems);
    // The section is replaced directly, not through setValue, so the write counter stays at 0 and
    // the last check proves that loading never writes.
    fake.settings.sections[sectionKey] = first;
    recent.loadRecentMenu();
    QCOMPARE(shown(fake.recentItems), recent.paths());
    fake.settings.sections[sectionKey] = second;
    recent.loadRecentMenu();
    QCOMPARE(recent.paths(), paths);
    QCOMPARE(shown(fake.recentItems), paths);
    for (const QString &path : paths)
        QVERIFY(recent.isRecentFile(path));
    QCOMPARE(fake.settings.writes, 0);
}

void RecentFilesTest::notingRereadsTheStore()
{
    FakePlatform fake;
    RecentFiles recent(fake.settings, fake.recentItems);
    recent.noteRecentFile(QStringLiteral("/a"));
    // Another running copy noted /b meanwhile: it is listed, so it keeps its place.
    fake.settings.sections[sectionKey] = {{RecentFiles::key(1), QStringLiteral("/b")}, {RecentFiles::key(2), QStringLiteral("/a")}};
    // The first noting has already written, so only the difference from here on counts. The object
    // last knew /a alone; if it relied on that, /b would look new and the keys would be shifted
    // and written again.
    const int writes = fake.settings.writes;
    recent.noteRecentFile(QStringLiteral("/b"));
    QCOMPARE(fake.settings.writes, writes);
    QCOMPARE(recent.paths(), (QStringList {QStringLiteral("/b"), QStringLiteral("/a")}));
    // The menu picks up /b as well, although noting it wrote nothing.
    QCOMPARE(shown(fake.recentItems), recent.paths());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(RecentFilesTest)
#include "tst_recent_files.moc"
