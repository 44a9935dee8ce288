// Awkward file names through open, save, the real settings file and the recent menu after a restart.
#include "CaseFolder.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QSettings>
#include <QTest>

namespace {

// Sends each name of the table on a round trip through real files: one editor opens and saves the
// page, the settings file is then read on its own, and a second editor lists the page and reopens
// it from its menu. The first editor lives in an inner block, so it is gone before the settings
// are read and the second one starts. The checks run in that order and the first failure ends the
// row, since later steps build on what the earlier ones left on disk.
const QByteArray pageBytes = "<HTML>\r\n<Body>a page with an awkward name</Body>\r\n</HTML>";

// How a menu shows a text literally: "&&" draws one "&" and makes no access key; a tab, which
// would start the shortcut column, is drawn as the symbol for a tab.
QString literalMenuText(const QString &path)
{
    // For example, "Q&A", a tab and "x" come out as "Q&&A", the tab symbol and "x".
    QString text;
    for (const QChar c : path) {
        if (c == QLatin1Char('&'))
            text += QStringLiteral("&&");
        else if (c == QLatin1Char('\t'))
            text += QChar(0x2409);
        else
            text += c;
    }
    return text;
}

} // namespace

class AwkwardPathsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pathKeptExactly_data();
    void pathKeptExactly();

private:
    std::optional<CaseFolder> m_dir;
};

void AwkwardPathsTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // The page gets a folder to itself, so its entries can be compared with exactly one name.
    QVERIFY(QDir().mkdir(m_dir->filePath(QStringLiteral("docs"))));
}

void AwkwardPathsTest::cleanup()
{
    // Qt Test calls this after a failed row too, so no case folder outlives its row.
    m_dir.reset();
}

void AwkwardPathsTest::pathKeptExactly_data()
{
    QTest::addColumn<QString>("name");

    // U+0436 takes two bytes in UTF-8: 125 * 2 + 5 for "a.htm" = 255 bytes, though only 130
    // characters.
    QString longName = QString(125, QChar(0x0436)) + QStringLiteral("a.htm");
    QTest::newRow("spaces") << "my page with spaces.htm";
    // The comma, semicolon, equals sign, quotes and backslash can have a meaning in an INI file,
    // and "&" has one in a menu.
    QTest::newRow("& , ; = # \" \\") << "Tom & Jerry, a;b=c #1 \"quoted\" back\\slash.htm";
    QTest::newRow("a tab") << "before\tafter.htm";
    QTest::newRow("leading and trailing spaces") << "  spaced page.htm  ";
    QTest::newRow("non-ASCII Latin") << QStringLiteral("Ünïcødé ñ.htm");
    QTest::newRow("Greek") << QStringLiteral("Ελληνική σελίδα.htm");
    QTest::newRow("Cyrillic") << QStringLiteral("Страница на русском.htm");
    QTest::newRow("255-byte name in UTF-8") << longName;
}

void AwkwardPathsTest::pathKeptExactly()
{
    QFETCH(QString, name);

    const QString docs = m_dir->filePath(QStringLiteral("docs"));
    const QString path = docs + QLatin1Char('/') + name;
    // A file name on common Linux file systems holds at most 255 bytes, counted after encoding and
    // not in characters.
    QVERIFY(QFile::encodeName(name).size() <= 255);
    QVERIFY(writeBytes(path, pageBytes));
    QCOMPARE(folderEntries(docs), QStringList {name});

    QStringList observed;
    {
        FaultEditor editor;
        QVERIFY(editor.start());
        editor.open(path);
        QVERIFY(editor.active());
        QCOMPARE(editor.fakes.messages.shown.size(), 0);
        // The caption is in upper case and so cannot prove the exact path; filePath() does that.
        QCOMPARE(editor.active()->caption(), path.toUpper());
        QCOMPARE(editor.active()->filePath(), path);
        QVERIFY(editor.active()->textControl()->text() == pageBytes);
        observed << QStringLiteral("opened");

        editor.save(path);
        // The Save dialog proposes the exact path it was read from: its folder, and its name.
        QCOMPARE(editor.fakes.fileDialog.folders.last(), QFileInfo(path).absolutePath());
        QVERIFY(editor.fakes.log.entries.contains(QStringLiteral("save dialog [%1]").arg(QFileInfo(path).fileName())));
        // The page has no line end after its last tag and the save adds one: 57 bytes become 59.
        const bool saved = editor.fakes.messages.shown.isEmpty() && fileBytes(path) == pageBytes + "\r\n";
        observed << (saved ? QStringLiteral("saved as the bytes + CR LF")
                           : QStringLiteral("save refused: ") + FaultReport::messages(editor.fakes.messages, m_dir->path())
                                 + (fileBytes(path) == pageBytes ? QStringLiteral(", old file unchanged") : QString()));
        QVERIFY2(saved, qPrintable(FaultReport::messages(editor.fakes.messages)));
        QVERIFY(fileBytes(path) == pageBytes + "\r\n" || fileBytes(path) == pageBytes);
        QCOMPARE(folderEntries(docs), QStringList {name});
    }

    // The settings file holds the exact path, as another reader of the file sees it.
    QSettings file(settingsFile(m_dir->config()), QSettings::IniFormat);
    QCOMPARE(file.status(), QSettings::NoError);
    QCOMPARE(file.value(QStringLiteral("Recent Files/RecentFile1")).toString(), path);
    // An invalid QVariant means the key is absent: opening and then saving the same path made one
    // entry, not two.
    QCOMPARE(file.value(QStringLiteral("Recent Files/RecentFile2")), QVariant());

    // A restart: a fresh store and a fresh frame read the list back.
    FaultEditor next;
    QVERIFY(next.start());
    QCOMPARE(next.visibleRecentItems().size(), 1);
    QCOMPARE(next.frame.recentItems().itemCaption(0), path);
    QAction *item = next.recentItem(0);
    QCOMPARE(item->text(), literalMenuText(path));
    // A single "&" would make the character after it an access key; a doubled one leaves the
    // sequence empty.
    QCOMPARE(QKeySequence::mnemonic(item->text()), QKeySequence());
    QVERIFY(!item->text().contains(QLatin1Char('\t')));
    observed << QStringLiteral("listed exactly after a restart")
             << QStringLiteral("menu shows \"%1\"").arg(FaultReport::shown(item->text(), docs));

    // Read before the trigger, and from disk, because the file now ends in the CR LF that
    // pageBytes lacks.
    const QByteArray onDisk = fileBytes(path);
    item->trigger();
    QCOMPARE(next.fakes.messages.shown.size(), 0);
    // The document the editor started with, and the reopened page beside it.
    QVERIFY(next.documents().size() == 2);
    QCOMPARE(next.active()->caption(), path.toUpper());
    QVERIFY(next.active()->textControl()->text() == onDisk);
    observed << QStringLiteral("reopened from the menu byte-exact");
    FaultReport::line(QStringLiteral("Awkward paths"), QString::fromUtf8(QTest::currentDataTag()), observed);
}

QTEST_MAIN(AwkwardPathsTest)
#include "tst_paths.moc"
