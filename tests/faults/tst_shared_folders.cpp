// Saving into a shared folder (sticky, writable by all) goes only where the system lets a name lead:
// names another user planted there first (a link to a private file, a dangling link, a link in a chain,
// a file of theirs) are refused as the system refuses a shell redirect, and nothing on disk changes;
// one's own links, another user's link in an ordinary folder and the folder owner's file save as ever.
// Another user's file is refused as the system's rule for it (fs.protected_regular) refuses it, level by
// level: in a sticky folder that all may write from level 1, or its group may from level 2. Names another
// user changes between two of the save's own system calls are refused as well.
#include "ChildFileSystem.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "FileSnapshot.h"
#include "KernelProtection.h"
#include "SharedFolderFixture.h"
#include "core/ports/TextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace SharedFolderFixture;

// The program's calls to fstatat(2) and readlink(2) reach these definitions of the test's first, which hand
// them on to the C library: a row arms one, to act as another user would between two calls of a save.
namespace {
namespace Between {

struct Act
{
    QByteArray call;  // "fstatat" (before it looks at name) or "readlink" (after it read name)
    QByteArray name;
    std::function<void()> act;
};

std::mutex guard;
std::optional<Act> armed;

// Arms act, or with nothing, disarms.
void arm(const std::optional<Act> &act)
{
    const std::lock_guard<std::mutex> lock(guard);
    armed = act;
}

bool isArmed()
{
    const std::lock_guard<std::mutex> lock(guard);
    return armed.has_value();
}

// Runs the armed act once, at its call with its name.
void at(const char *call, const QByteArray &name)
{
    std::function<void()> act;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!armed || armed->call != call || armed->name != name)
            return;
        act = std::move(armed->act);
        armed.reset();
    }
    act();
}

template<typename Function>
Function *library(const char *name)
{
    return reinterpret_cast<Function *>(::dlsym(RTLD_NEXT, name));
}

} // namespace Between
} // namespace

extern "C" int fstatat(int folder, const char *name, struct stat *info, int flags) noexcept
{
    static const auto next = Between::library<int(int, const char *, struct stat *, int)>("fstatat");
    Between::at("fstatat", name);
    return next(folder, name, info, flags);
}

extern "C" ssize_t readlink(const char *name, char *text, size_t size) noexcept
{
    static const auto next = Between::library<ssize_t(const char *, char *, size_t)>("readlink");
    const ssize_t length = next(name, text, size);
    if (length > 0)
        Between::at("readlink", QByteArray(text, qsizetype(length)));
    return length;
}

namespace {

const QByteArray documentText = QByteArray("<P>what root saved</P>\r\n").repeated(200);
const QByteArray savedBytes = documentText + "\r\n";

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// What a case saves to: the name given to the Save dialog, the file that receives the bytes where the
// save goes through, and the names to watch (the links on the way, the file they lead to).
struct Case
{
    QString saveAs;
    QString file;
    QStringList watched;
    int regularLevel = 1;
    bool withoutProc = false;  // saved in a child that has no /proc, where the rule's level cannot be read
    // What another user does in the middle of the save, and the message it then ends with.
    std::optional<Between::Act> between;
    QString message = QStringLiteral("Permission denied");
};

using SetUp = void (*)(Case &, const PlantedFolders &);

void linkToPrivateFile(Case &c, const PlantedFolders &d)
{
    c.saveAs = d.shared + QStringLiteral("/trap.htm");
    link(d.secret(), c.saveAs, planter);
    c.watched = {c.saveAs, d.secret()};
}

void danglingLink(Case &c, const PlantedFolders &d)
{
    c.saveAs = d.shared + QStringLiteral("/dangle.htm");
    link(d.privateOne + QStringLiteral("/job"), c.saveAs, planter);
    c.watched = {c.saveAs, d.privateOne + QStringLiteral("/job")};
}

void chainSecondTheirs(Case &c, const PlantedFolders &d)
{
    c.saveAs = d.shared + QStringLiteral("/first.htm");
    link(QStringLiteral("second.htm"), c.saveAs, 0);
    link(d.secret(), d.shared + QStringLiteral("/second.htm"), planter);
    c.watched = {c.saveAs, d.shared + QStringLiteral("/second.htm"), d.secret()};
}

void theirFile(Case &c, const PlantedFolders &d)
{
    c.saveAs = d.shared + QStringLiteral("/pre.htm");
    file(c.saveAs, planter, 0666);
    c.watched = {c.saveAs};
}

// Two names: a save by rename would leave the other with the old bytes, so it goes in place.
void theirFileTwoNames(Case &c, const PlantedFolders &d)
{
    theirFile(c, d);
    c.watched << d.shared + QStringLiteral("/pre, second name.htm");
    QCOMPARE(::link(encoded(c.saveAs).constData(), encoded(c.watched.last()).constData()), 0);
}

void theirFileGroupFolder(Case &c, const PlantedFolders &d)
{
    c.saveAs = d.group + QStringLiteral("/pre.htm");
    file(c.saveAs, planter, 0666);
    c.watched = {c.saveAs};
    c.regularLevel = 2;
}

// Another user's file, mode 0666, in folder, saved with fs.protected_regular at level.
void theirFileAt(Case &c, const QString &folder, int level)
{
    c.file = c.saveAs = folder + QStringLiteral("/pre.htm");
    file(c.file, planter, 0666);
    c.regularLevel = level;
}

void theirFileLevel0(Case &c, const PlantedFolders &d) { theirFileAt(c, d.shared, 0); }
void theirFileLevel2(Case &c, const PlantedFolders &d) { theirFileAt(c, d.shared, 2); }
void theirFileGroupFolderLevel0(Case &c, const PlantedFolders &d) { theirFileAt(c, d.group, 0); }
void theirFileGroupFolderLevel1(Case &c, const PlantedFolders &d) { theirFileAt(c, d.group, 1); }
void theirFileNotSticky(Case &c, const PlantedFolders &d) { theirFileAt(c, d.openOne, 1); }

void theirFileStickyFolderOnlyRootWrites(Case &c, const PlantedFolders &d)
{
    const QString folder = d.ordinary + QStringLiteral("/sticky");
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::chmod(encoded(folder).constData(), 01755), 0);
    theirFileAt(c, folder, 2);
}

void theirFileWithoutProc(Case &c, const PlantedFolders &d)
{
    theirFileAt(c, d.shared, 1);
    c.withoutProc = true;
}

void ownFileTheirFolder(Case &c, const PlantedFolders &d)
{
    c.file = c.saveAs = d.theirs + QStringLiteral("/mine.htm");
    file(c.file, 0, 0644);
}

// Nothing is there when the save first opens the name; another user's dangling link is, when it looks again.
void linkPlantedWhileLooking(Case &c, const PlantedFolders &d)
{
    const QString name = c.saveAs = d.shared + QStringLiteral("/late.htm");
    const QString job = d.privateOne + QStringLiteral("/job");
    c.watched = {name, job};
    c.between = Between::Act {"fstatat", "late.htm", [name, job] { link(job, name, planter); }};
}

// One's own file in a folder all may write (not sticky), replaced by another user's file once the save
// has read where the name leads, and before it checks that it is still there.
void fileReplacedWhileLooking(Case &c, const PlantedFolders &d)
{
    const QString name = c.saveAs = d.openOne + QStringLiteral("/page.htm");
    const QString theirs = d.openOne + QStringLiteral("/theirs.htm");
    file(name, 0, 0644);
    file(theirs, planter, 0666);
    c.watched = {name};
    c.message = QStringLiteral("Resource temporarily unavailable");
    c.between = Between::Act {"readlink", encoded(QFileInfo(name).canonicalFilePath()), [name, theirs] {
                                  QCOMPARE(::rename(encoded(theirs).constData(), encoded(name).constData()), 0);
                              }};
}

void ownLink(Case &c, const PlantedFolders &d)
{
    c.file = d.ordinary + QStringLiteral("/page.htm");
    file(c.file, 0, 0644);
    c.saveAs = d.shared + QStringLiteral("/mine.htm");
    link(QStringLiteral("../ordinary/page.htm"), c.saveAs, 0);
    c.watched = {c.saveAs};
}

void ownDanglingLink(Case &c, const PlantedFolders &d)
{
    c.file = d.ordinary + QStringLiteral("/new.htm");
    c.saveAs = d.shared + QStringLiteral("/new.htm");
    link(QStringLiteral("../ordinary/new.htm"), c.saveAs, 0);
    c.watched = {c.saveAs};
}

void theirLinkOrdinaryFolder(Case &c, const PlantedFolders &d)
{
    c.file = d.secret();
    c.saveAs = d.ordinary + QStringLiteral("/link.htm");
    link(d.secret(), c.saveAs, planter);
    c.watched = {c.saveAs};
}

void folderOwnersFile(Case &c, const PlantedFolders &d)
{
    c.file = c.saveAs = d.theirs + QStringLiteral("/page.htm");
    file(c.file, planter, 0666);
}

} // namespace

Q_DECLARE_METATYPE(SetUp)

class SharedFoldersTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveGoesOnlyWhereTheSystemLets_data();
    void saveGoesOnlyWhereTheSystemLets();

private:
    struct DiskState
    {
        QStringList names;
        QStringList entries;
        FileSnapshot file;
    };
    // Whether the system itself lets a plain open(O_WRONLY | O_CREAT) of the case's name through, into kernel.
    void askTheSystem(const Case &c, bool refused, bool fileExists, QString &kernel);
    DiskState diskState(const Case &c) const;
    void report(const FaultEditor &editor, const Case &c, const QString &caption, const QString &kernel,
                const DiskState &before, const DiskState &after);
    QString holdingThePage(const Case &c) const;

    std::optional<QTemporaryDir> m_dir;
    PlantedFolders m_folders;
};

void SharedFoldersTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    QCOMPARE(::chmod(encoded(m_dir->path()).constData(), 0755), 0);
    useSettingsFolder(m_dir->filePath(QStringLiteral("config")));
    QVERIFY(m_folders.make(m_dir->path()));
}

void SharedFoldersTest::cleanup()
{
    Between::arm(std::nullopt);
    if (m_dir)
        makeRemovable(m_dir->path());
    m_dir.reset();
}

void SharedFoldersTest::saveGoesOnlyWhereTheSystemLets_data()
{
    QTest::addColumn<SetUp>("setUp");
    QTest::addColumn<bool>("refused");

    QTest::newRow("another user's link to root's private file (mode 0600)") << &linkToPrivateFile << true;
    QTest::newRow("another user's dangling link to a name in a private folder") << &danglingLink << true;
    QTest::newRow("a chain of two links, the second another user's") << &chainSecondTheirs << true;
    QTest::newRow("another user's file, mode 0666") << &theirFile << true;
    QTest::newRow("another user's file, mode 0666, with a second hard link (the in-place save)") << &theirFileTwoNames << true;
    QTest::newRow("another user's file, mode 0666, in a 1770 group-writable folder, protected_regular = 2")
        << &theirFileGroupFolder << true;
    QTest::newRow("another user's file, mode 0666, protected_regular = 2") << &theirFileLevel2 << true;
    QTest::newRow("another user's file, mode 0666, saved without /proc (the rule's level unknown, taken as 1)")
        << &theirFileWithoutProc << true;
    QTest::newRow("another user's dangling link planted between the save's first open of the name and its look at it")
        << &linkPlantedWhileLooking << true;
    QTest::newRow("one's own file in a 0777 folder replaced by another user's between the save's reading its path and "
                  "checking it") << &fileReplacedWhileLooking << true;
    QTest::newRow("control: one's own link in the shared folder") << &ownLink << false;
    QTest::newRow("control: one's own dangling link in the shared folder") << &ownDanglingLink << false;
    QTest::newRow("control: another user's link in an ordinary folder") << &theirLinkOrdinaryFolder << false;
    QTest::newRow("control: the folder owner's file in a shared folder of theirs") << &folderOwnersFile << false;
    QTest::newRow("control: one's own file in another user's shared folder") << &ownFileTheirFolder << false;
    QTest::newRow("control: another user's file, mode 0666, protected_regular = 0") << &theirFileLevel0 << false;
    QTest::newRow("control: another user's file, mode 0666, in a 1770 group-writable folder, protected_regular = 0")
        << &theirFileGroupFolderLevel0 << false;
    QTest::newRow("control: another user's file, mode 0666, in a 1770 group-writable folder, protected_regular = 1")
        << &theirFileGroupFolderLevel1 << false;
    QTest::newRow("control: another user's file, mode 0666, in a 1755 folder only root may write, protected_regular = 2")
        << &theirFileStickyFolderOnlyRootWrites << false;
    QTest::newRow("control: another user's file, mode 0666, in a 0777 folder, not sticky") << &theirFileNotSticky << false;
}

void SharedFoldersTest::saveGoesOnlyWhereTheSystemLets()
{
    QFETCH(SetUp, setUp);
    QFETCH(bool, refused);
    Case c;
    setUp(c, m_folders);
    if (QTest::currentTestFailed())
        return;
    ChildFileSystem withoutProc(ChildFileSystem::Conditions {false, -1, true});
    FaultEditor editor(c.withoutProc ? &withoutProc : nullptr);
    QVERIFY(editor.start());
    editor.active()->textArea().setText(documentText);
    const QString caption = editor.active()->caption();
    DiskState before = diskState(c);

    QString kernel;
    {
        // On only for the save: the settings hold for the whole machine.
        const KernelProtection protection(1, c.regularLevel);
        QVERIFY2(protection.whyNot().isEmpty(), qPrintable(protection.whyNot()));
        askTheSystem(c, refused, before.file.exists, kernel);
        if (QTest::currentTestFailed())
            return;
        if (c.between) {
            // What is on disk once the other user has acted is what the save must leave as it is.
            Between::Act act = *c.between;
            act.act = [&, theirs = act.act] {
                theirs();
                before = diskState(c);
            };
            Between::arm(act);
        }
        editor.save(c.saveAs);
    }
    QVERIFY2(!Between::isArmed(), "the other user's act was not reached");
    DiskState after = diskState(c);
    if (!refused && !before.file.exists)
        after.entries.removeOne(QFileInfo(c.file).dir().dirName() + QLatin1Char('/') + QFileInfo(c.file).fileName());
    report(editor, c, caption, kernel, before, after);

    QCOMPARE(editor.active()->textArea().text(), documentText);
    if (refused) {
        QCOMPARE(editor.fakes.messages.shown.size(), 1);
        QCOMPARE(editor.fakes.messages.shown.first().message, c.message);
        QCOMPARE(after.names, before.names);
        QCOMPARE(editor.active()->caption(), caption);
        QVERIFY(editor.active()->isModified());
    } else {
        QCOMPARE(editor.fakes.messages.shown.size(), 0);
        QCOMPARE(fileBytes(c.file), savedBytes);
        // The links on the way are as they were; the file keeps its owner and mode.
        QCOMPARE(after.names.mid(1), before.names.mid(1));
        if (before.file.exists)
            QVERIFY2(after.file.sameIdentityAs(before.file),
                     qPrintable(QStringLiteral("was ") + before.file.identity() + QStringLiteral(", is ") + after.file.identity()));
        QCOMPARE(editor.active()->caption(), c.saveAs.toUpper());
        QVERIFY(!editor.active()->isModified());
    }
    // Nothing was created, and no temporary file was left, in any folder.
    QCOMPARE(after.entries, before.entries);
}

void SharedFoldersTest::askTheSystem(const Case &c, bool refused, bool fileExists, QString &kernel)
{
    // The fixture shows the fault only where the system itself refuses the name to a shell redirect, and a
    // control only where it lets it through; a name that leads to no file is not tried, lest the try make it,
    // nor one that another user changes only in the middle of the save.
    const bool tried = !c.between && (refused || fileExists);
    const int fd = tried ? ::open(encoded(c.saveAs).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666) : -1;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    kernel = !tried   ? QStringLiteral("not tried")
             : fd < 0 ? QString::fromLocal8Bit(std::strerror(error))
                      : QStringLiteral("let through");
    if (tried && refused)
        QVERIFY2(fd < 0 && error == EACCES, "the system itself lets a plain open(O_WRONLY | O_CREAT) of the name through");
    else if (tried)
        QVERIFY2(fd >= 0, "the system itself refuses a plain open(O_WRONLY | O_CREAT) of the name");
}

SharedFoldersTest::DiskState SharedFoldersTest::diskState(const Case &c) const
{
    DiskState state;
    for (const QString &name : (c.file.isEmpty() ? QStringList() : QStringList {c.file}) + c.watched)
        state.names << nameState(name);
    if (!c.file.isEmpty())
        state.file = FileSnapshot::of(c.file);
    state.entries = m_folders.entries();
    return state;
}

// The files (not links) among the case's names that now hold the saved page, with their owner and mode.
QString SharedFoldersTest::holdingThePage(const Case &c) const
{
    QStringList holding;
    for (const QString &name : (c.file.isEmpty() ? QStringList() : QStringList {c.file}) + c.watched) {
        const FileSnapshot shot = FileSnapshot::of(name);
        if (shot.exists && !shot.isLink && shot.bytes == savedBytes)
            holding << FaultReport::shown(name, m_dir->path()) + QStringLiteral(" (") + shot.identity() + QLatin1Char(')');
    }
    return holding.isEmpty() ? QStringLiteral("no file") : holding.join(QStringLiteral(", "));
}

void SharedFoldersTest::report(const FaultEditor &editor, const Case &c, const QString &caption, const QString &kernel,
                               const DiskState &before, const DiskState &after)
{
    QStringList observed;
    if (kernel == QLatin1StringView("let through"))
        observed << QStringLiteral("the system lets a plain open(O_WRONLY | O_CREAT) through too");
    else if (kernel != QLatin1StringView("not tried"))
        observed << QStringLiteral("the system refuses a plain open(O_WRONLY | O_CREAT) too (\"%1\")").arg(kernel);
    if (c.between)
        observed << QStringLiteral("the other user acted in the middle of the save");
    observed << FaultReport::messages(editor.fakes.messages, m_dir->path());
    observed << (after.names == before.names ? QStringLiteral("every watched name as before (bytes, stat, attributes)")
                                             : QStringLiteral("the page now in ") + holdingThePage(c));
    observed << (after.entries == before.entries ? QStringLiteral("nothing else created, no temporary file left")
                                                 : QStringLiteral("the folders now hold ") + after.entries.join(u' '))
             << (editor.active()->caption() == caption ? QStringLiteral("caption kept") : QStringLiteral("caption now the name"))
             << (editor.active()->isModified() ? QStringLiteral("still marked changed") : QStringLiteral("marked saved"));
    FaultReport::line(QStringLiteral("Saving into a shared folder"), QString::fromUtf8(QTest::currentDataTag()), observed);
}

KERNEL_PROTECTION_TEST_MAIN(SharedFoldersTest)

#include "tst_shared_folders.moc"
