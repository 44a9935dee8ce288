// Saving when the disk, a quota or the permissions refuse the write: the message, the old file, the folder.
#include "CaseFolder.h"
#include "ChildFileSystem.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "SmallDisk.h"
#include "core/ProductNames.h"
#include "core/ports/TextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries saves that the system must refuse and checks that nothing is lost by them. A row's set-up
// function prepares a Refusal with the folder, the old page and, where needed, a small disk or a
// file layer running in a child process; refusedSave then saves through an editor and compares
// message, folder and document with what stood before. A second test calls the file layer
// directly, without /proc, where the write must succeed. The sizes work together: the old page is
// 44 * 110 = 4840 bytes and fits within the 8192 bytes that the limited rows allow, while the new
// text does not.
const QByteArray oldBytes = QByteArray("<HTML>\r\n<Body>the old page</Body>\r\n</HTML>\r\n").repeated(110);

QByteArray documentBytes()
{
    QByteArray bytes;
    // Stops at the first line that reaches 40000 bytes: 1869 lines, numbered 0 to 1868, make
    // 40008. The numbers make lost or reordered lines show in a comparison.
    for (int line = 0; bytes.size() < 40000; ++line)
        bytes += "<P>new line " + QByteArray::number(line) + "</P>\r\n";
    return bytes;
}

void chmodPath(const QString &path, mode_t mode)
{
    // A failed QCOMPARE returns from this helper only; the caller goes on until it looks at
    // QTest::currentTestFailed().
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Where a refused save is tried: the folder and page it saves to, the old page when the row has one,
// and the disk and file layer its set-up chose (the program's own unless it says otherwise).
struct Refusal
{
    // Starts as a folder in the case folder; the full-disk set-up moves it onto its own mount, so
    // read it only after the set-up has run.
    QString docs;
    bool oldFile = false;
    // Null except in the full-disk row. It stays with the Refusal, so the disk outlives the editor
    // and the file layer that use it.
    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<FileSystem> files;

    QString target() const { return docs + QStringLiteral("/page.htm"); }
    // The folder, and in it the old page when the row has one.
    void makeDocs() const
    {
        // Runs in the test process, not in the child, so neither the child's user nor its size
        // limit hinders the preparation.
        QVERIFY(QDir().mkpath(docs));
        if (oldFile)
            QVERIFY(writeBytes(target(), oldBytes));
    }
    // Saves as nobody, in a child process, since root passes every permission check.
    void asNobody()
    {
        auto nobody = std::make_unique<ChildFileSystem>(ChildFileSystem::Conditions {true, -1});
        // Asks the child itself whether it has left root. A child that gives no answer yields
        // "<failed>", which cannot equal "1", and files then stays null.
        QCOMPARE(nobody->inChild([] { return QByteArray::number(int(::getuid() != 0)); }).value_or("<failed>"), QByteArray("1"));
        files = std::move(nobody);
    }
};

using SetUp = void (*)(Refusal &);

void fullDisk(Refusal &r)
{
    const QString mountPoint = QFileInfo(r.docs).path() + QStringLiteral("/disk");
    QVERIFY(QDir().mkdir(mountPoint));
    r.disk = std::make_unique<SmallDisk>(mountPoint);
    // Not a failure here: the test sees the unmounted disk and skips the row with the reason.
    if (!r.disk->mounted())
        return;
    r.docs = mountPoint + QStringLiteral("/docs");
    r.makeDocs();
    // The filler comes after the old page, which must still fit, and lies outside docs, so it does
    // not count among the entries compared later. With 8192 bytes left, the 40008 of the new text
    // run out of space.
    QVERIFY(r.disk->fillLeaving(mountPoint + QStringLiteral("/filler"), 8192) > 0);
}
void sizeLimit(Refusal &r)
{
    // The limit is on the size of one file, so the write fails beyond 8192 bytes though the disk
    // has room.
    r.files = std::make_unique<ChildFileSystem>(ChildFileSystem::Conditions {false, 8192});
    r.makeDocs();
}
void readOnlyFolder(Refusal &r)
{
    r.asNobody();
    r.makeDocs();
    // Without write permission on the folder no new name can be made in it, so even a first save
    // is refused.
    chmodPath(r.docs, 0555);
}
void readOnlyFile(Refusal &r)
{
    r.asNobody();
    r.makeDocs();
    // Anyone may write in the folder, so its permissions would let a rename replace the page. The
    // refusal this row expects must come from the page's own mode, 0444.
    chmodPath(r.docs, 0777);
    chmodPath(r.target(), 0444);
}
// Leaves docs unmade, which is the whole condition.
void missingFolder(Refusal &) {}
void folderOfThatName(Refusal &r)
{
    r.makeDocs();
    // The folder takes the very name the page is to be saved under.
    QVERIFY(QDir().mkdir(r.target()));
}

} // namespace

// Lets a set-up function travel as a column of the test table; the macro has to stand at global
// scope.
Q_DECLARE_METATYPE(SetUp)

class SavingFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusedSave_data();
    void refusedSave();
    void savesWithoutProcMounted_data();
    void savesWithoutProcMounted();

private:
    std::optional<CaseFolder> m_dir;
};

void SavingFaultsTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

void SavingFaultsTest::cleanup()
{
    m_dir.reset();
}

void SavingFaultsTest::refusedSave_data()
{
    QTest::addColumn<SetUp>("setUp");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<QString>("message");

    // The expected texts are the system's own for ENOSPC, EFBIG, EACCES, ENOENT and EISDIR, in the
    // order they first appear.
    QTest::newRow("full file system (64 KiB tmpfs)") << &fullDisk << true << "No space left on device";
    QTest::newRow("file size limit (8 KiB, as a quota)") << &sizeLimit << true << "File too large";
    QTest::newRow("read-only folder, new file (as nobody)") << &readOnlyFolder << false << "Permission denied";
    QTest::newRow("read-only file in a writable folder (as nobody)") << &readOnlyFile << true << "Permission denied";
    QTest::newRow("folder that does not exist") << &missingFolder << false << "No such file or directory";
    QTest::newRow("a folder of that name") << &folderOfThatName << false << "Is a directory";
}

void SavingFaultsTest::refusedSave()
{
    QFETCH(SetUp, setUp);
    QFETCH(bool, oldFile);
    QFETCH(QString, message);

    Refusal refusal {m_dir->filePath(QStringLiteral("docs")), oldFile, nullptr, nullptr};
    setUp(refusal);
    // A failed check inside a set-up ends only that function, so the row has to be stopped here.
    if (QTest::currentTestFailed())
        return;
    if (refusal.disk && !refusal.disk->mounted())
        QSKIP(qPrintable(QStringLiteral("the full-disk case needs a small tmpfs: ") + refusal.disk->whyNot()));
    const QString docs = refusal.docs;
    const QString target = refusal.target();
    // Declared before the editor, which gets only the plain pointer, and so destroyed after it.
    // Null selects the program's own file layer.
    const std::unique_ptr<FileSystem> files = std::move(refusal.files);
    const QStringList entriesBefore = folderEntries(docs);

    FaultEditor editor(files.get());
    QVERIFY(editor.start());
    const QByteArray text = documentBytes();
    editor.active()->textArea().setText(text);
    const QString caption = editor.active()->caption();
    editor.save(target);

    // Also guards first() on the next line, which needs a list that is not empty.
    QCOMPARE(editor.fakes.messages.shown.size(), 1);
    const FakeMessageBox::Shown shown = editor.fakes.messages.shown.first();
    QCOMPARE(shown.title, ProductNames::title);
    QCOMPARE(shown.icon, MessageBox::Icon::Exclamation);
    const QStringList entriesAfter = folderEntries(docs);
    // In rows without an old page, a folder of that name counts as kept, since isFile() is true
    // only for a regular file.
    const bool oldKept = oldFile ? fileBytes(target) == oldBytes : !QFileInfo(target).isFile();
    QStringList observed {FaultReport::messages(editor.fakes.messages, m_dir->path()),
                          oldFile ? (oldKept ? QStringLiteral("old file unchanged") : QStringLiteral("old file CHANGED"))
                                  : (oldKept ? QStringLiteral("no file written") : QStringLiteral("a file was written")),
                          entriesAfter == entriesBefore ? QStringLiteral("no other file in the folder")
                                                        : QStringLiteral("folder now holds: ") + entriesAfter.join(u' '),
                          editor.active()->caption() == caption ? QStringLiteral("caption kept")
                                                                : QStringLiteral("caption now ") + editor.active()->caption(),
                          editor.active()->isModified() ? QStringLiteral("document still marked changed")
                                                        : QStringLiteral("document marked saved"),
                          editor.frame.recentItems().isItemVisible(0) && editor.frame.recentItems().itemCaption(0) == target
                              ? QStringLiteral("the name is listed in the recent files all the same")
                              : QStringLiteral("the name is not listed in the recent files")};
    // Reported before the outcome is checked, so a failing row still leaves its line. Whether the
    // name is in the recent files is only reported, not checked.
    FaultReport::line(QStringLiteral("Saving"), QString::fromUtf8(QTest::currentDataTag()), observed);

    QCOMPARE(shown.message, message);
    QVERIFY(oldKept);
    if (oldFile)
        QCOMPARE(fileBytes(target), oldBytes);
    // The temporary file of the atomic save is gone, and nothing else was left beside the old file.
    QCOMPARE(entriesAfter, entriesBefore);
    QCOMPARE(editor.active()->caption(), caption);
    // The document must still count as unsaved and hold its full text, so that the user can try
    // again elsewhere.
    QVERIFY(editor.active()->isModified());
    QCOMPARE(editor.active()->textArea().text(), text);
    // A refused save must also undo each busy pointer it set.
    QCOMPARE(editor.fakes.pointer.busyDepth, 0);
    // A folder of that name is left as it was, empty.
    if (QFileInfo(target).isDir())
        QCOMPARE(folderEntries(target), QStringList());
}

void SavingFaultsTest::savesWithoutProcMounted_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("new file") << false;
    QTest::newRow("replacing a file") << true;
}

void SavingFaultsTest::savesWithoutProcMounted()
{
    QFETCH(bool, oldFile);
    ChildFileSystem files(ChildFileSystem::Conditions {false, -1, true});
    // No result means that the child could not set up its conditions, so the row is skipped, not
    // failed.
    if (!files.inChild([] { return QByteArray("ready"); }))
        QSKIP("a mount namespace without /proc needs root");
    const QString docs = m_dir->filePath(QStringLiteral("docs"));
    QVERIFY(QDir().mkpath(docs));
    const QString target = docs + QStringLiteral("/page.htm");
    if (oldFile)
        QVERIFY(writeBytes(target, oldBytes));
    const QByteArray text = documentBytes();

    // Goes to the file layer without an editor, so the file must equal the text exactly, with no
    // CR LF added.
    const QString message = files.writeAll(target, text).error;

    FaultReport::line(QStringLiteral("Saving"), QStringLiteral("no /proc mounted (bare container or chroot), ")
                      + QString::fromUtf8(QTest::currentDataTag()),
                      {message.isEmpty() ? QStringLiteral("saved") : QStringLiteral("refused: ") + message,
                       fileBytes(target) == text ? QStringLiteral("the new bytes in the file")
                                                 : QStringLiteral("the file does NOT hold the new bytes")});
    QCOMPARE(message, QString());
    QCOMPARE(fileBytes(target), text);
    // Any temporary name used on the way must be gone, whether the page was new or replaced.
    QCOMPARE(folderEntries(docs), QStringList {QStringLiteral("page.htm")});
}

QTEST_MAIN(SavingFaultsTest)
#include "tst_saving.moc"
