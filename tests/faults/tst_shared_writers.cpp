// The program's other writers in a shared folder (sticky, writable by all) where another user planted
// the names first: the Print dialog's output file, and the settings file with its locks. Neither is led
// by a planted name; each still writes where nothing was planted. The settings are only read in any
// folder another user may put names into, and no lock is taken there, so a planted lock keeps no one waiting.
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

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace SharedFolderFixture;

namespace {

// The name a case plants (or prints to), and the names to watch.
struct Case
{
    // A full path, set by the test before the set-up function runs, which plants its link or file
    // exactly there.
    QString name;
    // Stays empty where nothing is planted, and the comparison of states then holds by itself.
    QStringList watched;
};

using SetUp = void (*)(Case &, const QString &folder, const PlantedFolders &);

// Both the link and its target are watched: one shows a link that was replaced, the other a write
// that went through it.
void theirLink(Case &c, const QString &folder, const PlantedFolders &d)
{
    link(d.secret(), c.name, planter);
    c.watched = {c.name, d.secret()};
    Q_UNUSED(folder);
}

// The target is watched as well, since a writer that followed the link would create it.
void theirDanglingLink(Case &c, const QString &folder, const PlantedFolders &d)
{
    link(d.privateOne + QStringLiteral("/job"), c.name, planter);
    c.watched = {c.name, d.privateOne + QStringLiteral("/job")};
    Q_UNUSED(folder);
}

// Mode 0666 lets everyone write, so the file's mode is no reason for a refusal; the file must stay
// as it was all the same.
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

// What is done to the names in a folder while this watches it, as the system reports it (inotify):
// "created NAME", "opened NAME", "closed written NAME", … Opening a name counts even when only read.
class FolderWatch
{
public:
    explicit FolderWatch(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        constexpr uint32_t mask = IN_CREATE | IN_OPEN | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE
                                  | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;
        m_watching = m_fd >= 0 && ::inotify_add_watch(m_fd, encoded(folder).constData(), mask) >= 0;
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    bool watching() const { return m_watching; }
    // What was done since the last call, in order.
    QStringList done()
    {
        QStringList events;
        alignas(inotify_event) char buffer[1 << 16];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                events << what(event->mask) + QLatin1Char(' ') + QFile::decodeName(event->len ? event->name : "");
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return events;
    }

private:
    static QString what(uint32_t mask)
    {
        const struct { uint32_t bit; const char *word; } words[] = {
            {IN_CREATE, "created"}, {IN_OPEN, "opened"}, {IN_MODIFY, "written"}, {IN_ATTRIB, "attributes changed"},
            {IN_CLOSE_WRITE, "closed written"}, {IN_CLOSE_NOWRITE, "closed unwritten"}, {IN_MOVED_FROM, "moved away"},
            {IN_MOVED_TO, "moved in"}, {IN_DELETE, "deleted"}, {IN_Q_OVERFLOW, "too many to tell"}};
        QStringList found;
        for (const auto &word : words) {
            if (mask & word.bit)
                found << QString::fromLatin1(word.word);
        }
        return found.join(QLatin1Char('+'));
    }

    int m_fd;
    bool m_watching = false;
};

} // namespace

// Needed for the setUp column, whose function pointers Qt Test stores in a QVariant.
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
    // The rows of names another user planted; with folder, a column "folder" holding it.
    void rows(const QString &name, const QString &folder = QString());
    QStringList states(const Case &c) const;
    void report(const QString &kind, const QString &outcome, const QStringList &before, const QStringList &after,
                const QStringList &entriesBefore, const QString &inFolder = QString());

    std::optional<QTemporaryDir> m_dir;
    PlantedFolders m_folders;
    QString m_settings;
};

void SharedWritersTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // QTemporaryDir creates its folder for the owner alone; 0755 lets other users reach the
    // folders inside.
    QCOMPARE(::chmod(encoded(m_dir->path()).constData(), 0755), 0);
    QVERIFY(m_folders.make(m_dir->path()));
    m_settings = m_dir->filePath(QStringLiteral("settings"));
    QVERIFY(QDir().mkdir(m_settings));
    useSettingsFolder(m_settings);
}

void SharedWritersTest::cleanup()
{
    // Comes before the reset, because the destructor of QTemporaryDir deletes the tree and needs
    // the permissions to do so.
    if (m_dir)
        makeRemovable(m_dir->path());
    m_dir.reset();
}

void SharedWritersTest::rows(const QString &name, const QString &folder)
{
    QTest::addColumn<SetUp>("setUp");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    if (!folder.isEmpty())
        QTest::addColumn<QString>("folder");
    const QString planted = QStringLiteral(" planted as ") + name;
    const auto row = [&](const QString &who, SetUp setUp) {
        QTestData &data = QTest::newRow(qPrintable(who + planted)) << setUp << name << false;
        if (!folder.isEmpty())
            data << folder;
    };
    row(QStringLiteral("another user's link to root's private file"), &theirLink);
    row(QStringLiteral("another user's dangling link"), &theirDanglingLink);
}

// Gives one state per watched name, in order, so two results can be compared only if the watched
// list did not change in between.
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
    // Shows that printing works under the same protection, so the refusals in the other rows come
    // from what was planted.
    QTest::newRow("control: nothing planted as out.pdf") << &nothingPlanted << "out.pdf" << true;
}

void SharedWritersTest::printToFile()
{
    QFETCH(SetUp, setUp);
    QFETCH(QString, name);
    QFETCH(bool, written);
    Case c {m_folders.shared + QLatin1Char('/') + name, {}};
    setUp(c, m_folders.shared, m_folders);
    // Both are taken after the planting, so the planted names belong to the state that must not
    // change.
    const QStringList before = states(c), entriesBefore = m_folders.entries();
    QtPrinter printer;
    printer.qprinter().setOutputFormat(QPrinter::PdfFormat);
    printer.qprinter().setOutputFileName(c.name);
    bool printed = false;
    {
        // The inner block limits the protection to the printing, as these settings hold for the
        // whole machine. An early return from a failed check ends it too.
        const KernelProtection protection(1, 1);
        QVERIFY2(protection.whyNot().isEmpty(), qPrintable(protection.whyNot()));
        // The program's Print command: an empty line, the text, the end of the document.
        printed = printer.printEmptyLine() & printer.printLine("<P>what root printed</P>") & printer.endDocument();
    }
    QStringList entriesAfter = m_folders.entries();
    // The one file the control row should create is taken out, so the lists match only if nothing
    // else appeared.
    if (written)
        entriesAfter.removeOne(QStringLiteral("shared/") + name);
    report(QStringLiteral("Printing to a file in a shared folder"), printed ? QStringLiteral("printed") : QStringLiteral("not printed"),
           before, states(c), entriesBefore);
    // A refused print must also report failure, not only leave the disk alone.
    QCOMPARE(printed, written);
    QCOMPARE(fileBytes(c.name).startsWith("%PDF"), written);
    QCOMPARE(states(c), before);
    QCOMPARE(entriesAfter, entriesBefore);
}

void SharedWritersTest::settingsFile_data()
{
    // The settings folder: one of the planted folders, or (not made yet) a name in one.
    const QString shared = QStringLiteral("shared");
    rows(QStringLiteral("Nimbrel.conf"), shared);
    QTest::newRow("another user's link to root's private file planted as Nimbrel.conf.lock (the store's lock)")
        << &theirLink << "Nimbrel.conf.lock" << false << shared;
    QTest::newRow("another user's file planted as Nimbrel.conf.update-lock (the update's lock)")
        << &theirFile << "Nimbrel.conf.update-lock" << false << shared;
    // Nothing planted: a folder others may put names into is no place for settings, whoever plants a name there next.
    QTest::newRow("nothing planted, the settings folder the shared one") << &nothingPlanted << "" << false << shared;
    QTest::newRow("nothing planted, the settings folder writable by all, not sticky (0777)")
        << &nothingPlanted << "" << false << "open";
    QTest::newRow("nothing planted, the settings folder sticky and writable by its group (1770)")
        << &nothingPlanted << "" << false << "group";
    QTest::newRow("nothing planted, the settings folder another user's (0755)")
        << &nothingPlanted << "" << false << "their home";
    QTest::newRow("nothing planted, the settings folder not made yet, in the shared one")
        << &nothingPlanted << "" << false << "shared/Nimbrel";
    QTest::newRow("control: the settings folder an ordinary one") << &nothingPlanted << "" << true << "ordinary";
    QTest::newRow("control: the settings folder writable by its group, not sticky (0770)")
        << &nothingPlanted << "" << true << "group open";
}

void SharedWritersTest::settingsFile()
{
    QFETCH(SetUp, setUp);
    QFETCH(QString, name);
    QFETCH(bool, written);
    QFETCH(QString, folder);
    // The settings folder ($XDG_CONFIG_HOME/Nimbrel) is the row's folder, or where it does not exist yet, a
    // name in $XDG_CONFIG_HOME.
    const QString settings = m_dir->filePath(folder);
    const bool made = QFileInfo(settings).isDir();
    if (made)
        QVERIFY(QFile::link(settings, m_settings + QStringLiteral("/Nimbrel")));
    else
        useSettingsFolder(QFileInfo(settings).path());
    const QString store = settings + QStringLiteral("/Nimbrel.conf");
    Case c {settings + QLatin1Char('/') + name, {}};
    if (!name.isEmpty())
        setUp(c, settings, m_folders);
    const QString page = m_folders.ordinary + QStringLiteral("/page.htm");
    file(page, 0, 0644);
    if (!written && !c.watched.contains(store))
        c.watched << store;
    const QStringList before = states(c), entriesBefore = m_folders.entries();
    QStringList done;
    {
        const KernelProtection protection(1, 1);
        QVERIFY2(protection.whyNot().isEmpty(), qPrintable(protection.whyNot()));
        FolderWatch watch(made ? settings : QFileInfo(settings).path());
        QVERIFY(watch.watching());
        {
            // Opening a file notes it in the recent list, in the settings file, under the update lock.
            FaultEditor editor;
            QVERIFY(editor.start());
            editor.open(page);
            QCOMPARE(editor.fakes.messages.shown.size(), 0);
        }
        done = watch.done();
    }
    const bool listed = fileBytes(store).contains(encoded(page));
    QStringList entriesAfter = m_folders.entries();
    if (written)
        entriesAfter.removeOne(folder + QStringLiteral("/Nimbrel.conf"));
    // Where the settings are only read, nothing but the store is opened in their folder, and only to be read.
    QStringList doneBesidesReading = done;
    doneBesidesReading.removeAll(QStringLiteral("opened Nimbrel.conf"));
    doneBesidesReading.removeAll(QStringLiteral("closed unwritten Nimbrel.conf"));
    const bool locked = done.contains(QStringLiteral("created Nimbrel.conf.update-lock"));
    report(QStringLiteral("Settings in a shared folder"),
           listed ? QStringLiteral("the opened file listed in the settings file") : QStringLiteral("the settings not written"),
           before, states(c), entriesBefore,
           locked                        ? QStringLiteral("the update lock taken")
           : doneBesidesReading.isEmpty() ? QStringLiteral("no lock taken, nothing there opened but the store, to be read")
                                          : QStringLiteral("done in the settings folder: ") + doneBesidesReading.join(u','));
    QCOMPARE(listed, written);
    QCOMPARE(states(c), before);
    QCOMPARE(entriesAfter, entriesBefore);
    if (written)
        QVERIFY2(locked, qPrintable(done.join(u',')));
    else
        QCOMPARE(doneBesidesReading, QStringList());
}

void SharedWritersTest::report(const QString &kind, const QString &outcome, const QStringList &before,
                               const QStringList &after, const QStringList &entriesBefore, const QString &inFolder)
{
    QStringList entriesAfter = m_folders.entries();
    for (const QString &entry : entriesBefore)
        entriesAfter.removeOne(entry);
    QStringList observed {outcome, after == before ? QStringLiteral("every planted name and its target as before")
                                                   : QStringLiteral("a planted name or its target CHANGED"),
                          entriesAfter.isEmpty() ? QStringLiteral("nothing created")
                                                 : QStringLiteral("created ") + entriesAfter.join(QStringLiteral(", "))};
    if (!inFolder.isEmpty())
        observed << inFolder;
    FaultReport::line(kind, QString::fromUtf8(QTest::currentDataTag()), observed);
}

KERNEL_PROTECTION_TEST_MAIN(SharedWritersTest)

#include "tst_shared_writers.moc"
