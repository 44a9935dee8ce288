/*
 * Runs the per-user settings store against a real INI file and checks both what it reads back and
 * what lands on disk. main() makes a temporary configuration folder and names it in the
 * environment before the application and the test object exist, and init() clears the program's
 * subfolder before each test or data row. The tests then write through the shared store, or put
 * raw bytes in the file, and compare the answers of the store, of a second store or of a plain
 * QSettings reader. The last test runs the whole editor twice over the same store, so that the
 * recent files list has to survive through the file alone.
 */
#include "EditorFixture.h"

#include "desktop/adapters/QtSettingsStore.h"
#include "desktop/windows/DocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Passed to the store as the application name. It has to match the folder and file name spelled
// out in file() and init(), or the tests would look at a different file from the one the store
// writes.
const QString app = QStringLiteral("Nimbrel");
const QString recent = QStringLiteral("Recent Files");

using Entries = QList<QPair<QString, QString>>;

} // namespace

// The per-user settings store against its real file, in a configuration folder of the test's own.
class SettingsTest : public QObject
{
    Q_OBJECT

public:
    // configHome has to be the folder that XDG_CONFIG_HOME already names, since file() builds its
    // path from it while the store finds its own way there.
    explicit SettingsTest(const QString &configHome) : m_configHome(configHome) {}

private slots:
    void init();

    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void writesTheProgramsFile();
    void sectionListsTheKeysInOrder();
    void missingValueReadsAsTheDefault_data();
    void missingValueReadsAsTheDefault();
    void corruptFileReadsAndIsWrittenAgain_data();
    void corruptFileReadsAndIsWrittenAgain();
    void handEditedListValueReadsAsItsText();
    void programKeepsTheFourNewestFiles();

private:
    QString file() const { return m_configHome + QStringLiteral("/Nimbrel/Nimbrel.conf"); }
    QByteArray rawFile() const;
    void writeRaw(const QByteArray &bytes) const;

    QString m_configHome;
    // One store serves all the tests while init() deletes the file beneath it, so values of an
    // earlier test must not linger: the "no file" row expects the default although other tests
    // have set RecentFile1.
    QtSettingsStore m_store;
};

// Gives an empty array when the file cannot be opened, so a check that the bytes contain something
// fails on an absent file as well.
QByteArray SettingsTest::rawFile() const
{
    QFile conf(file());
    return conf.open(QIODevice::ReadOnly) ? conf.readAll() : QByteArray();
}

// Puts bytes in the file behind the store's back, replacing what was there.
void SettingsTest::writeRaw(const QByteArray &bytes) const
{
    // init() has removed the folder, and opening a QFile for writing creates the file but not its
    // parent folders.
    QVERIFY(QDir().mkpath(QFileInfo(file()).absolutePath()));
    QFile conf(file());
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(conf.write(bytes), bytes.size());
}

void SettingsTest::init()
{
    // A folder that does not exist counts as removed, so this also passes before the very first
    // write.
    QVERIFY(QDir(m_configHome + QStringLiteral("/Nimbrel")).removeRecursively());
}

void SettingsTest::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    // QTest turns these plain literals into QString values to fit the column.
    QTest::newRow("spaces") << "/home/ann/my documents/a page.htm";
    QTest::newRow("leading and trailing spaces") << "  /x/page.htm  ";
    // Each of these means something to the INI format: a comma separates list items, a semicolon
    // starts a comment and an equals sign ends the key.
    QTest::newRow("& , ; = #") << "/x/Tom & Jerry, take 1; a=b #2.htm";
    QTest::newRow("quote") << "/x/\"quoted\".htm";
    QTest::newRow("backslash") << "C:\\Documents\\page.htm";
    QTest::newRow("tab") << "/x/a\tb.htm";
    // A raw line break would end the entry in the file, so the value survives only if its breaks
    // are written escaped.
    QTest::newRow("newline") << "/x/first\nsecond\r\nthird.htm";
    QTest::newRow("brackets") << "[Recent Files]";
    QTest::newRow("non-ASCII") << QStringLiteral("/home/zoë/página/Ελληνικά/日本語/\U0001F600.htm");
    // Read as a number this would come back as 42, without its leading zeros.
    QTest::newRow("looks like a number") << "0042";
    // QSettings marks values that are not plain strings with a leading @, so a text that begins
    // this way must not be taken for one of them.
    QTest::newRow("looks like a Qt type") << "@Variant(x)";
}

void SettingsTest::valuesRoundTrip()
{
    QFETCH(QString, value);
    m_store.setValue(app, recent, QStringLiteral("RecentFile1"), value);
    // The default differs from each tested value, so a lost entry cannot pass as a good one.
    QCOMPARE(m_store.value(app, recent, QStringLiteral("RecentFile1"), QStringLiteral("default")), value);
    QCOMPARE(m_store.section(app, recent), (Entries {{QStringLiteral("RecentFile1"), value}}));
    // Another store (another copy of the program) reads the same from the file.
    QCOMPARE(QtSettingsStore().value(app, recent, QStringLiteral("RecentFile1"), QString()), value);
}

void SettingsTest::writesTheProgramsFile()
{
    for (int number = 1; number <= 4; ++number)
        m_store.setValue(app, recent, QStringLiteral("RecentFile%1").arg(number), QStringLiteral("/docs/%1.htm").arg(number));
    QVERIFY(QFileInfo(file()).isFile());
    const QByteArray raw = rawFile();
    for (int number = 1; number <= 4; ++number)
        QVERIFY2(raw.contains(QStringLiteral("RecentFile%1=/docs/%1.htm").arg(number).toUtf8()), raw.constData());
    // The space of the group's name is written escaped, as QSettings does.
    QVERIFY2(raw.contains("[Recent%20Files]"), raw.constData());
    // A plain QSettings reader checks the file independently of the store: it must parse without
    // error and hold the one group and no other.
    QSettings reader(file(), QSettings::IniFormat);
    QCOMPARE(reader.status(), QSettings::NoError);
    QCOMPARE(reader.childGroups(), QStringList {recent});
    QCOMPARE(reader.value(QStringLiteral("Recent Files/RecentFile2")).toString(), QStringLiteral("/docs/2.htm"));
}

void SettingsTest::sectionListsTheKeysInOrder()
{
    // Written out of order, so the sorted result cannot come from the order of the writes.
    for (int number : {3, 1, 4, 2})
        m_store.setValue(app, recent, QStringLiteral("RecentFile%1").arg(number), QStringLiteral("/docs/%1.htm").arg(number));
    // A key of another section, which would show up as a fifth entry if sections were mixed.
    m_store.setValue(app, QStringLiteral("Other"), QStringLiteral("RecentFile5"), QStringLiteral("/elsewhere.htm"));
    const Entries expected {{"RecentFile1", "/docs/1.htm"}, {"RecentFile2", "/docs/2.htm"},
                            {"RecentFile3", "/docs/3.htm"}, {"RecentFile4", "/docs/4.htm"}};
    QCOMPARE(m_store.section(app, recent), expected);
}

void SettingsTest::missingValueReadsAsTheDefault_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("no file") << false << "Recent Files" << "RecentFile1";
    QTest::newRow("missing key") << true << "Recent Files" << "RecentFile3";
    QTest::newRow("missing section") << true << "Other" << "RecentFile1";
}

void SettingsTest::missingValueReadsAsTheDefault()
{
    QFETCH(bool, fileExists);
    QFETCH(QString, section);
    QFETCH(QString, key);
    // Only RecentFile1 is written, which leaves RecentFile3 absent from a section that does exist.
    if (fileExists)
        m_store.setValue(app, recent, QStringLiteral("RecentFile1"), QStringLiteral("/docs/1.htm"));
    QCOMPARE(m_store.value(app, section, key, QStringLiteral("none")), QStringLiteral("none"));
    QCOMPARE(m_store.value(app, section, key, QString()), QString());
    // In the "missing key" row the section still holds RecentFile1, so it is expected to be empty
    // only in the other two rows.
    if (section != recent || !fileExists)
        QCOMPARE(m_store.section(app, section), Entries());
    // Reading must not create the file: in the "no file" row it is still absent after the calls
    // above.
    QCOMPARE(QFileInfo::exists(file()), fileExists);
}

void SettingsTest::corruptFileReadsAndIsWrittenAgain_data()
{
    QTest::addColumn<QByteArray>("content");
    // What RecentFile1 reads as, "none" being the default asked for.
    QTest::addColumn<QString>("firstReads");
    // All 256 byte values in order, four times over: 1024 bytes.
    QByteArray binary;
    for (int round = 0; round < 4; ++round) {
        for (int byte = 0; byte < 256; ++byte)
            binary += char(byte);
    }
    // The group header is never closed, and the key and its equals sign stand on separate lines,
    // so there is no usable entry.
    QTest::newRow("garbage") << QByteArray("[[[\n=====\n###\n\\\\\\\n[Recent Files\nRecentFile1\n=x\n\"\"\"\n") << "^none$";
    QTest::newRow("binary") << binary << "^none$";
    QTest::newRow("empty") << QByteArray() << "^none$";
    // The NUL is added as a single char because a QByteArray made from a literal ends at the first
    // NUL, which would cut off the second good line.
    QTest::newRow("bad lines among good ones")
        << QByteArray("[Recent%20Files]\nRecentFile1=/docs/a.htm\n\x01\x02\xff\xfe=\"\n@Variant(") + '\0'
               + QByteArray("\x01\nRecentFile2=/docs/b.htm\n")
        << "^/docs/a\\.htm$";
    // The bytes that are no UTF-8 read as some stand-in characters between the good ones.
    QTest::newRow("invalid UTF-8") << QByteArray("[Recent%20Files]\nRecentFile1=/docs/\xc3\x28\xa0\xa1.htm\n")
                                   << "^/docs/.+\\.htm$";
}

void SettingsTest::corruptFileReadsAndIsWrittenAgain()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, firstReads);
    writeRaw(content);

    // Whatever the file holds, reading it neither crashes nor hangs, and a well-formed line of the
    // list reads as its text; with none, the key reads as the default and the section as empty.
    const QString first = m_store.value(app, recent, QStringLiteral("RecentFile1"), QStringLiteral("none"));
    // The patterns are anchored at both ends, so the whole value has to match and not just a part
    // of it.
    QVERIFY2(QRegularExpression(firstReads).match(first).hasMatch(), qPrintable(first));
    // A damaged file may yield further entries, such as RecentFile2 in the mixed row, so a
    // readable first value is only looked for in the section, not compared with all of it.
    const Entries section = m_store.section(app, recent);
    if (first == QLatin1StringView("none"))
        QCOMPARE(section, Entries());
    else
        QVERIFY2(section.contains(qMakePair(QStringLiteral("RecentFile1"), first)), qPrintable(first));

    const QString value = QStringLiteral("/docs/new & improved.htm");
    m_store.setValue(app, recent, QStringLiteral("RecentFile1"), value);
    QCOMPARE(m_store.value(app, recent, QStringLiteral("RecentFile1"), QString()), value);
    QVERIFY(m_store.section(app, recent).contains(qMakePair(QStringLiteral("RecentFile1"), value)));
    // After one write the file must parse without error again, whatever stood in it before.
    QSettings reader(file(), QSettings::IniFormat);
    QCOMPARE(reader.status(), QSettings::NoError);
    QCOMPARE(reader.value(QStringLiteral("Recent Files/RecentFile1")).toString(), value);
}

void SettingsTest::handEditedListValueReadsAsItsText()
{
    // QSettings splits an unquoted value at its commas, here into "/docs/a" and "b.htm"; the store
    // has to return the one text that stands in the file.
    writeRaw("[Recent%20Files]\nRecentFile1=/docs/a,b.htm\nRecentFile2=/docs/c.htm\n");
    QCOMPARE(m_store.value(app, recent, QStringLiteral("RecentFile1"), QString()), QStringLiteral("/docs/a,b.htm"));
    const Entries expected {{"RecentFile1", "/docs/a,b.htm"}, {"RecentFile2", "/docs/c.htm"}};
    QCOMPARE(m_store.section(app, recent), expected);
}

void SettingsTest::programKeepsTheFourNewestFiles()
{
    const QStringList paths {"/docs/one.htm", "/docs/Tom & Jerry.htm", QStringLiteral("/docs/zoë.htm"),
                             "/docs/a, b; c.htm", "/docs/five.htm"};
    {
        // The editor works on the real store here, while its files and file dialog remain fakes.
        // The enclosing block ends this editor before the next one starts.
        EditorFixture editor(KeyLockState::Locks {}, &m_store);
        QVERIFY(editor.start());
        for (const QString &path : paths) {
            editor.fakes.files.files.insert(path, QByteArrayLiteral("<HTML>\r\n"));
            // The dialog's answer has to be in place before the action is triggered, and the file
            // must already exist in the fake file system.
            editor.fakes.fileDialog.answers = {path};
            editor.action(QStringLiteral("mnuFOpen"))->trigger();
            QCOMPARE(editor.active()->caption(), path.toUpper());
        }
        // Newest first: the fifth path opened becomes RecentFile1, the second becomes RecentFile4,
        // and the first has dropped out.
        const Entries expected {{"RecentFile1", paths[4]}, {"RecentFile2", paths[3]},
                                {"RecentFile3", paths[2]}, {"RecentFile4", paths[1]}};
        QCOMPARE(m_store.section(app, recent), expected);
        for (int index = 0; index < 4; ++index) {
            QVERIFY(editor.frame.recentItems().isItemVisible(index));
            QCOMPARE(editor.frame.recentItems().itemCaption(index), paths[4 - index]);
        }
        // Items count from 0, so index 4 would be a fifth entry.
        QVERIFY(!editor.frame.recentItems().isItemVisible(4));
        QVERIFY(rawFile().contains("RecentFile4="));
        // The dropped path must be gone from the file too, not just from the menu.
        QVERIFY(!rawFile().contains("RecentFile5"));
    }

    // The next run shows the same list from the file as it starts.
    EditorFixture next(KeyLockState::Locks {}, &m_store);
    QVERIFY(next.start());
    for (int index = 0; index < 4; ++index) {
        QVERIFY(next.frame.recentItems().isItemVisible(index));
        QCOMPARE(next.frame.recentItems().itemCaption(index), paths[4 - index]);
    }
    QVERIFY(!next.frame.recentItems().isItemVisible(4));
}

// QSettings reads XDG_CONFIG_HOME once per process, so the folder is set before anything starts.
int main(int argc, char *argv[])
{
    // Declared first and so destroyed last: the folder is deleted only after the test object and
    // the application are gone.
    QTemporaryDir configHome;
    if (!configHome.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    QApplication application(argc, argv);
    // Written out by hand because QTEST_MAIN would construct the test without an argument, and
    // this one needs the folder.
    SettingsTest test(configHome.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
