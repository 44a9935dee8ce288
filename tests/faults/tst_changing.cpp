// A file that changes between the Open dialog and the read: the size was read, then the file went.
#include "CaseFolder.h"
#include "ChildFileSystem.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "core/ProductNames.h"
#include "core/files/FileMessages.h"
#include "desktop/windows/DocumentWindow.h"

#include <QFile>
#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The real file layer with the file changed behind the program's back just after its size was
// read, as another program could between the Open dialog and the read.
class ChangingFileSystem : public FileSystem
{
public:
    using Change = std::function<void(const QString &path)>;

    ChangingFileSystem(FileSystem &real, Change change) : m_real(real), m_change(std::move(change)) {}

    // The size is read before the change, so the caller gets that of the file as it was, 49 bytes
    // for pageBytes, and then reads something else.
    std::optional<qint64> size(const QString &path) const override
    {
        const std::optional<qint64> size = m_real.size(path);
        // The change is taken out of m_change before it runs, so it happens once however often a
        // size is asked for. It strikes the first path asked about, so nothing else may be
        // measured before the file under test.
        if (m_change)
            std::exchange(m_change, nullptr)(path);
        return size;
    }
    ReadResult readAll(const QString &path) const override { return m_real.readAll(path); }
    WriteResult writeAll(const QString &path, const QByteArray &bytes) override { return m_real.writeAll(path, bytes); }
    Presence presence(const QString &path) const override { return m_real.presence(path); }

private:
    FileSystem &m_real;
    mutable Change m_change;
};

const QByteArray pageBytes = "<HTML>\r\n<Body>here a moment ago</Body>\r\n</HTML>\r\n";

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// What the path names on disk after the change: the test asserts that the program left it so.
QString onDisk(const QString &path)
{
    // lstat does not follow a link, so the row with /dev/zero is seen as a link and not as the
    // device.
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    if (S_ISDIR(info.st_mode))
        return folderEntries(path).isEmpty() ? QStringLiteral("an empty folder") : QStringLiteral("a folder with entries");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a FIFO");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a link to ") + QFile::symLinkTarget(path);
    // Only the mode is looked at here: the bytes cannot be read by everyone at mode 000, so the
    // test compares them itself at its end. Three octal digits with leading zeros make mode 0 read
    // "000".
    if (S_ISREG(info.st_mode))
        return QStringLiteral("the same bytes, mode %1").arg(info.st_mode & 07777, 3, 8, QLatin1Char('0'));
    return QStringLiteral("something else");
}

// What another program does to the file just after its size was read.
using FileChange = void (*)(const QByteArray &file);

// Mode 0 keeps out ordinary users but not root, which is why the row using this reads as nobody.
void makeUnreadable(const QByteArray &file)
{
    ::chmod(file.constData(), 0);
}
void deleteFile(const QByteArray &file)
{
    ::unlink(file.constData());
}
void replaceByFolder(const QByteArray &file)
{
    deleteFile(file);
    ::mkdir(file.constData(), 0755);
}
// Opening a FIFO to read normally blocks until a writer comes, and here none does, so a program
// that simply opened it would hang.
void replaceByFifo(const QByteArray &file)
{
    deleteFile(file);
    ::mkfifo(file.constData(), 0644);
}
void replaceByDeviceLink(const QByteArray &file)
{
    deleteFile(file);
    // The device gives zeros without end, so a read up to the end of the file would not finish. A
    // failed symlink is not reported here, but shows as "nothing" in onDisk().
    [[maybe_unused]] const int linked = ::symlink("/dev/zero", file.constData());
}

} // namespace

// The macro specialises a Qt template, so it stands outside the unnamed namespace that holds the
// type.
Q_DECLARE_METATYPE(FileChange)

class ChangingFileTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileChangesBeforeTheRead_data();
    void fileChangesBeforeTheRead();

private:
    // Made anew by init() and dropped by cleanup() around each row, so no row meets what an
    // earlier one left.
    std::optional<CaseFolder> m_dir;
};

void ChangingFileTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

void ChangingFileTest::cleanup()
{
    m_dir.reset();
}

void ChangingFileTest::fileChangesBeforeTheRead_data()
{
    QTest::addColumn<FileChange>("change");
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<QString>("leftOnDisk");

    QTest::newRow("deleted") << &deleteFile << false << "nothing";
    QTest::newRow("made unreadable (mode 000, read as nobody)") << &makeUnreadable << true << "the same bytes, mode 000";
    QTest::newRow("replaced by a folder") << &replaceByFolder << false << "an empty folder";
    QTest::newRow("replaced by a FIFO") << &replaceByFifo << false << "a FIFO";
    QTest::newRow("replaced by a link to /dev/zero") << &replaceByDeviceLink << false << "a link to /dev/zero";
}

void ChangingFileTest::fileChangesBeforeTheRead()
{
    QFETCH(FileChange, change);
    QFETCH(bool, asNobody);
    QFETCH(QString, leftOnDisk);

    const QString path = m_dir->filePath(QStringLiteral("page.htm"));
    QVERIFY(writeBytes(path, pageBytes));
    QCOMPARE(::chmod(encoded(path).constData(), 0644), 0);
    ChildFileSystem nobody({true, -1});
    LocalFileSystem local;
    // The cast gives both branches one type, so the reference binds to the chosen object without a
    // copy. The change runs in this process even when nobody does the reading, so the file's owner
    // makes the chmod. The editor uses files, which uses nobody or local, so they are declared in
    // the reverse order of their destruction.
    ChangingFileSystem files(asNobody ? static_cast<FileSystem &>(nobody) : local,
                             [change](const QString &name) { change(encoded(name)); });

    // Were the child still root, it could read a file of mode 000 and the row would prove nothing.
    // A child that gives no answer fails here too.
    if (asNobody)
        QCOMPARE(nobody.inChild([] { return QByteArray::number(int(::getuid() != 0)); }).value_or("<failed>"), QByteArray("1"));

    FaultEditor editor(&files);
    QVERIFY(editor.start());
    editor.open(path);

    // All of this is gathered before fileNew(), which adds a document of its own and would change
    // the count.
    const int windows = int(editor.documents().size());
    const int busyDepth = editor.fakes.pointer.busyDepth;
    const bool listed = editor.frame.recentItems().isItemVisible(0) && editor.frame.recentItems().itemCaption(0) == path;
    const QString stored = editor.settings.value(QStringLiteral("Nimbrel"), QStringLiteral("Recent Files"),
                                                 QStringLiteral("RecentFile1"), QString());
    const QString left = onDisk(path);
    editor.fileNew();
    const QString nextCaption = editor.active() ? editor.active()->caption() : QString();

    // The line is written before the checks, so a row that fails them still appears in the report.
    FaultReport::line(QStringLiteral("Changed before the read"), QString::fromUtf8(QTest::currentDataTag()),
                      {FaultReport::messages(editor.fakes.messages, m_dir->path()),
                       windows == 1 ? QStringLiteral("no window") : QStringLiteral("%1 windows").arg(windows),
                       QStringLiteral("New then gives \"%1\"").arg(nextCaption),
                       busyDepth == 0 ? QStringLiteral("pointer back to normal") : QStringLiteral("pointer left busy"),
                       listed && stored == path ? QStringLiteral("path noted in the recent list")
                                                : QStringLiteral("path not in the recent list"),
                       QStringLiteral("on disk: ") + left});

    // The count is checked first because first() needs a list that is not empty.
    QCOMPARE(editor.fakes.messages.shown.size(), 1);
    QCOMPARE(editor.fakes.messages.shown.first().message, FileMessages::cannotOpen + path);
    QCOMPARE(editor.fakes.messages.shown.first().title, ProductNames::title);
    QCOMPARE(editor.fakes.messages.shown.first().icon, MessageBox::Icon::None);
    // One document is what remains when the failed open adds none, and the "Untitled:2" that New
    // gives next shows that the failure used up no number.
    QCOMPARE(windows, 1);
    QCOMPARE(nextCaption, QStringLiteral("Untitled:2"));
    QCOMPARE(busyDepth, 0);
    // A depth of 0 would also hold if the pointer had never turned busy, so this shows that it did
    // and was put back.
    QVERIFY(editor.fakes.pointer.busyTimes > 0);
    // The path is expected in the recent list, both in the menu and in the store, although the
    // open failed.
    QVERIFY(listed);
    QCOMPARE(stored, path);
    QCOMPARE(left, leftOnDisk);
    // The mode goes back first so that the bytes can be read whoever runs the test; the state with
    // mode 000 is already held in left.
    if (change == &makeUnreadable) {
        QCOMPARE(::chmod(encoded(path).constData(), 0644), 0);
        QCOMPARE(fileBytes(path), pageBytes);
    }
}

QTEST_MAIN(ChangingFileTest)
#include "tst_changing.moc"
