// The program's other writers in a shared folder (sticky, writable by all) where another user planted
// the names first: the Print dialog's output file, and the settings file with its locks. Neither is led
// by a planted name; each still writes where nothing was planted.
#include "FaultEditor.h"
#include "FaultReport.h"
#include "KernelProtection.h"
#include "SharedFolderFixture.h"
#include "desktop/adapters/QtPrinter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace SharedFolderFixture;

namespace {

// The name a case plants (or prints to), and the names to watch.
struct Case
{
    QString name;
    QStringList watched;
};

using SetUp = void (*)(Case &, const QString &folder, const PlantedFolders &);

void theirLink(Case &c, const QString &folder, const PlantedFolders &d)
{
    link(d.secret(), c.name, planter);
    c.watched = {c.name, d.secret()};
    Q_UNUSED(folder);
}

void theirDanglingLink(Case &c, const QString &folder, const PlantedFolders &d)
{
    link(d.privateOne + QStringLiteral("/job"), c.name, planter);
    c.watched = {c.name, d.privateOne + QStringLiteral("/job")};
    Q_UNUSED(folder);
}

void theirFile(Case &c, const QString &, const PlantedFolders &)
{
    file(c.name, planter, 0666);
    c.watched = {c.name};
}

void nothingPlanted(Case &, const QString &, const PlantedFolders &) {}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

Q_DECLARE_METATYPE(SetUp)

class SharedWritersTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void printToFile_data();
    void printToFile();
    void settingsFile_data();
    void settingsFile();

private:
    void rows(const QString &name);
    QStringList states(const Case &c) const;
    void report(const QString &kind, const QString &outcome, const QStringList &before, const QStringList &after,
                const QStringList &entriesBefore);

    std::optional<QTemporaryDir> m_dir;
    PlantedFolders m_folders;
    QString m_settings;
};

void SharedWritersTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    QCOMPARE(::chmod(encoded(m_dir->path()).constData(), 0755), 0);
    QVERIFY(m_folders.make(m_dir->path()));
    m_settings = m_dir->filePath(QStringLiteral("settings"));
    QVERIFY(QDir().mkdir(m_settings));
    useSettingsFolder(m_settings);
}

void SharedWritersTest::cleanup()
{
    if (m_dir)
        makeRemovable(m_dir->path());
    m_dir.reset();
}

void SharedWritersTest::rows(const QString &name)
{
    QTest::addColumn<SetUp>("setUp");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    const QString planted = QStringLiteral(" planted as ") + name;
    QTest::newRow(qPrintable(QStringLiteral("another user's link to root's private file") + planted))
        << &theirLink << name << false;
    QTest::newRow(qPrintable(QStringLiteral("another user's dangling link") + planted)) << &theirDanglingLink << name << false;
}

QStringList SharedWritersTest::states(const Case &c) const
{
    QStringList states;
    for (const QString &name : c.watched)
        states << nameState(name);
    return states;
}

void SharedWritersTest::printToFile_data()
{
    rows(QStringLiteral("out.pdf"));
    QTest::newRow("another user's file, mode 0666, planted as out.pdf") << &theirFile << "out.pdf" << false;
    QTest::newRow("control: nothing planted as out.pdf") << &nothingPlanted << "out.pdf" << true;
}

void SharedWritersTest::printToFile()
{
    QFETCH(SetUp, setUp);
    QFETCH(QString, name);
    QFETCH(bool, written);
    Case c {m_folders.shared + QLatin1Char('/') + name, {}};
    setUp(c, m_folders.shared, m_folders);
    const QStringList before = states(c), entriesBefore = m_folders.entries();
    QtPrinter printer;
    printer.qprinter().setOutputFormat(QPrinter::PdfFormat);
    printer.qprinter().setOutputFileName(c.name);
    bool printed = false;
    {
        const KernelProtection protection(1, 1);
        QVERIFY2(protection.whyNot().isEmpty(), qPrintable(protection.whyNot()));
        // The program's Print command: an empty line, the text, the end of the document.
        printed = printer.printEmptyLine() & printer.printLine("<P>what root printed</P>") & printer.endDocument();
    }
    QStringList entriesAfter = m_folders.entries();
    if (written)
        entriesAfter.removeOne(QStringLiteral("shared/") + name);
    report(QStringLiteral("Printing to a file in a shared folder"), printed ? QStringLiteral("printed") : QStringLiteral("not printed"),
           before, states(c), entriesBefore);
    QCOMPARE(printed, written);
    QCOMPARE(fileBytes(c.name).startsWith("%PDF"), written);
    QCOMPARE(states(c), before);
    QCOMPARE(entriesAfter, entriesBefore);
}

void SharedWritersTest::settingsFile_data()
{
    rows(QStringLiteral("Nimbrel.conf"));
    QTest::newRow("another user's link to root's private file planted as Nimbrel.conf.lock (the store's lock)")
        << &theirLink << "Nimbrel.conf.lock" << false;
    QTest::newRow("another user's file planted as Nimbrel.conf.update-lock (the update's lock)")
        << &theirFile << "Nimbrel.conf.update-lock" << false;
    // Nothing planted: a shared folder is no place for settings, whoever may plant a name there next.
    QTest::newRow("nothing planted, the settings folder the shared one") << &nothingPlanted << "" << false;
    QTest::newRow("control: the settings folder an ordinary one") << &nothingPlanted << "ordinary" << true;
}

void SharedWritersTest::settingsFile()
{
    QFETCH(SetUp, setUp);
    QFETCH(QString, name);
    QFETCH(bool, written);
    // The settings folder ($XDG_CONFIG_HOME/Nimbrel) is the shared folder itself, or an ordinary one.
    const QString folder = name == QLatin1StringView("ordinary") ? m_folders.ordinary : m_folders.shared;
    QVERIFY(QFile::link(folder, m_settings + QStringLiteral("/Nimbrel")));
    const QString store = folder + QStringLiteral("/Nimbrel.conf");
    Case c {folder + QLatin1Char('/') + name, {}};
    if (!name.isEmpty() && name != QLatin1StringView("ordinary"))
        setUp(c, folder, m_folders);
    const QString page = m_folders.ordinary + QStringLiteral("/page.htm");
    file(page, 0, 0644);
    if (!written && !c.watched.contains(store))
        c.watched << store;
    const QStringList before = states(c), entriesBefore = m_folders.entries();
    {
        const KernelProtection protection(1, 1);
        QVERIFY2(protection.whyNot().isEmpty(), qPrintable(protection.whyNot()));
        // Opening a file notes it in the recent list, in the settings file, under the update lock.
        FaultEditor editor;
        QVERIFY(editor.start());
        editor.open(page);
        QCOMPARE(editor.fakes.messages.shown.size(), 0);
    }
    const bool listed = fileBytes(store).contains(encoded(page));
    QStringList entriesAfter = m_folders.entries();
    if (written)
        entriesAfter.removeOne(QStringLiteral("ordinary/Nimbrel.conf"));
    report(QStringLiteral("Settings in a shared folder"),
           listed ? QStringLiteral("the opened file listed in the settings file") : QStringLiteral("the settings not written"),
           before, states(c), entriesBefore);
    QCOMPARE(listed, written);
    QCOMPARE(states(c), before);
    QCOMPARE(entriesAfter, entriesBefore);
}

void SharedWritersTest::report(const QString &kind, const QString &outcome, const QStringList &before,
                               const QStringList &after, const QStringList &entriesBefore)
{
    QStringList entriesAfter = m_folders.entries();
    for (const QString &entry : entriesBefore)
        entriesAfter.removeOne(entry);
    FaultReport::line(kind, QString::fromUtf8(QTest::currentDataTag()),
                      {outcome, after == before ? QStringLiteral("every planted name and its target as before")
                                                : QStringLiteral("a planted name or its target CHANGED"),
                       entriesAfter.isEmpty() ? QStringLiteral("nothing created")
                                              : QStringLiteral("created ") + entriesAfter.join(QStringLiteral(", "))});
}

KERNEL_PROTECTION_TEST_MAIN(SharedWritersTest)

#include "tst_shared_writers.moc"
