#include "EditorFixture.h"

#include "platform/qt/KindAndNameIconProvider.h"
#include "platform/qt/QtFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Mode { Open, Save };

const QByteArray html = QByteArrayLiteral("<!DOCTYPE html>\n<HTML><Head><Title>t</Title></Head><Body></Body></HTML>\n");
const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89");

// The names of the files in a folder that anything opened, as the kernel reports them (inotify).
class OpenWatch
{
public:
    explicit OpenWatch(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }

    // Files opened or read since the last call; the folder's own listing and its subfolders do not count.
    QStringList openedFiles()
    {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t got; (got = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0 && !(event->mask & IN_ISDIR) && !names.contains(QString::fromUtf8(event->name)))
                    names << QString::fromUtf8(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};

} // namespace

// The Open and Save dialogs list a folder by its entries' kinds and names, never looking into a file:
// a file whose read blocks (/proc/kmsg, a hung mount) would otherwise freeze the program.
class FileListingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typesComeFromKindAndName_data();
    void typesComeFromKindAndName();
    void numberedNamesAreTypedAsTheirPatternsSay_data();
    void numberedNamesAreTypedAsTheirPatternsSay();
    void patternsAreReadFromEveryDatabaseFolder_data();
    void patternsAreReadFromEveryDatabaseFolder();
    void dialogsListAFolderWithoutOpeningItsFiles_data();
    void dialogsListAFolderWithoutOpeningItsFiles();

private:
    QString path(const QString &name) const { return m_folder->filePath(name); }
    void write(const QString &name, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_folder;
    QTemporaryDir m_userData;
};

// The user's own type database, beside the system's: one type whose pattern counts two digits.
void FileListingTest::initTestCase()
{
    QVERIFY(m_userData.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_userData.path()));
    const QString mime = m_userData.filePath(QStringLiteral("mime"));
    QVERIFY(QDir().mkpath(mime + QStringLiteral("/packages")));
    QFile package(mime + QStringLiteral("/packages/numbered-notes.xml"));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                  "  <mime-type type=\"text/x-numbered-notes\">\n"
                  "    <comment>numbered notes</comment>\n"
                  "    <glob pattern=\"[0-9][0-9]-notes.vlr\"/>\n"
                  "  </mime-type>\n"
                  "</mime-info>\n");
    package.close();
    QProcess update;
    update.start(QStringLiteral("update-mime-database"), {mime});
    QVERIFY2(update.waitForFinished(60000), "update-mime-database (shared-mime-info) did not run");
    QCOMPARE(update.exitCode(), 0);
    QVERIFY(QFile::exists(mime + QStringLiteral("/globs2")));
}

void FileListingTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    write(QStringLiteral("page.htm"), html);
    write(QStringLiteral("picture.htm"), png);
    write(QStringLiteral("page"), html);
    write(QStringLiteral("notes.zzq"), "plain words\n");
    QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
    QCOMPARE(mkfifo(QFile::encodeName(path(QStringLiteral("pipe.htm"))).constData(), 0600), 0);
}

void FileListingTest::cleanup()
{
    m_folder.reset();
}

void FileListingTest::write(const QString &name, const QByteArray &bytes)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void FileListingTest::typesComeFromKindAndName_data()
{
    QTest::addColumn<QString>("name");      // in the test folder; an absolute path stands for itself
    QTest::addColumn<QString>("sameAs");    // an entry whose type must be the same, or empty
    QTest::addColumn<QString>("type");      // the type expected, when sameAs is empty
    QTest::newRow("the root folder") << "/" << "" << "Drive";
    QTest::newRow("a folder") << "sub" << "" << "Folder";
    QTest::newRow("a FIFO, whatever its name") << "pipe.htm" << "" << "Unknown";
    QTest::newRow("an extension nobody knows") << "notes.zzq" << "" << "zzq File";
    // The name decides; what is inside does not count.
    QTest::newRow("HTML in a file without extension") << "page" << "" << "File";
    QTest::newRow("PNG bytes in a file named .htm") << "picture.htm" << "page.htm" << "";
}

void FileListingTest::typesComeFromKindAndName()
{
    QFETCH(QString, name);
    QFETCH(QString, sameAs);
    QFETCH(QString, type);
    const KindAndNameIconProvider provider;
    const QFileInfo entry(QDir::isAbsolutePath(name) ? name : path(name));
    const QString expected = sameAs.isEmpty() ? type : provider.type(QFileInfo(path(sameAs)));
    QCOMPARE(provider.type(entry), expected);
    QVERIFY(!provider.icon(entry).isNull());
}

void FileListingTest::numberedNamesAreTypedAsTheirPatternsSay_data()
{
    // Asked of one provider in this order; each type is a MIME type's name or the words expected.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("types");
    QTest::newRow("numbered pages and notes") << QStringList {"page-1.htm", "page-22.htm", "notes-3", "notes-44"}
                                              << QStringList {"text/html", "text/html", "File", "File"};
    // [0-9][0-9][0-9].vdr counts the digits before the dot.
    QTest::newRow("digits that a pattern counts") << QStringList {"12.vdr", "123.vdr", "1234.vdr", "456.vdr"}
                                                  << QStringList {"vdr File", "video/mpeg", "vdr File", "video/mpeg"};
    // The user's own database counts too.
    QTest::newRow("digits that the user's pattern counts") << QStringList {"12-notes.vlr", "123-notes.vlr", "45-notes.vlr"}
                                                           << QStringList {"text/x-numbered-notes", "vlr File", "text/x-numbered-notes"};
    // *.[1-9] is a manual page; digits after the dot are part of the extension.
    QTest::newRow("digits after the dot") << QStringList {"tool.1", "tool.12", "tool.2"}
                                          << QStringList {"application/x-troff-man", "12 File", "application/x-troff-man"};
}

void FileListingTest::numberedNamesAreTypedAsTheirPatternsSay()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, types);
    const QMimeDatabase database;
    const KindAndNameIconProvider provider;
    for (qsizetype i = 0; i < names.size(); ++i) {
        write(names[i], QByteArrayLiteral("<P>\r\n"));
        const QMimeType type = database.mimeTypeForName(types[i]);
        const QString expected = type.isValid() ? type.comment() : types[i];
        QCOMPARE(provider.type(QFileInfo(path(names[i]))), expected);
    }
}

void FileListingTest::patternsAreReadFromEveryDatabaseFolder_data()
{
    // Two database folders: the first holds these entries, the second a list of one pattern.
    QTest::addColumn<QStringList>("firstHolds");
    QTest::addColumn<std::optional<QStringList>>("patterns");
    const QStringList second {"*.second"};
    QTest::newRow("both listed") << QStringList {"globs2", "mime.cache"}
                                 << std::optional(QStringList {"*.htm", "[0-9][0-9].first"} + second);
    QTest::newRow("a folder without a database") << QStringList {} << std::optional(second);
    // Those patterns are unknown: the caller must ask the database itself.
    QTest::newRow("a cache without its list") << QStringList {"mime.cache"} << std::optional<QStringList>();
    QTest::newRow("packages without a list") << QStringList {"packages/"} << std::optional<QStringList>();
}

void FileListingTest::patternsAreReadFromEveryDatabaseFolder()
{
    QFETCH(QStringList, firstHolds);
    QFETCH(std::optional<QStringList>, patterns);
    const QStringList folders {path(QStringLiteral("first")), path(QStringLiteral("second"))};
    QVERIFY(QDir().mkpath(folders[0]));
    QVERIFY(QDir().mkpath(folders[1]));
    for (const QString &entry : firstHolds) {
        if (entry.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(path(QStringLiteral("first/") + entry)));
        else if (entry == QLatin1String("globs2"))
            write(QStringLiteral("first/globs2"),
                  "# This file was automatically generated\n50:text/html:*.htm\n\n50:text/x-first:[0-9][0-9].first:cs\n");
        else
            write(QStringLiteral("first/") + entry, "cache");
    }
    write(QStringLiteral("second/globs2"), "50:text/x-second:*.second\n");
    QCOMPARE(KindAndNameIconProvider::patternsListedIn(folders), patterns);
}

void FileListingTest::dialogsListAFolderWithoutOpeningItsFiles_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("Open") << Mode::Open;
    QTest::newRow("Save") << Mode::Save;
}

void FileListingTest::dialogsListAFolderWithoutOpeningItsFiles()
{
    QFETCH(Mode, mode);
    QWidget parentWindow;
    parentWindow.show();
    QtFileDialog dialogs(parentWindow);
    OpenWatch watch(m_folder->path());
    QVERIFY(watch.isValid());
    QStringList listed;
    QStringList opened;
    WindowWatcher dialog([] { return WindowWatcher::activeWindow(QStringLiteral("CMDialog1")); }, [&](QWidget *window) {
        auto *fileDialog = qobject_cast<QFileDialog *>(window);
        auto *model = fileDialog ? fileDialog->findChild<QFileSystemModel *>() : nullptr;
        if (model) {
            const QModelIndex folder = model->index(m_folder->path());
            // The listing arrives in one batch: once the folder shows, every entry has been typed.
            if (QTest::qWaitFor([&] { return model->rowCount(folder) >= 3; })) {
                for (int row = 0; row < model->rowCount(folder); ++row)
                    listed << model->index(row, 0, folder).data().toString();
            }
            opened = watch.openedFiles();
        }
        window->close();
    });
    const QString folder = m_folder->path();
    const QString name = QStringLiteral("page.htm");
    const std::optional<QString> chosen = mode == Mode::Save ? dialogs.showSave(folder, name) : dialogs.showOpen(folder, name);

    QCOMPARE(chosen, std::nullopt);
    listed.sort();
    QCOMPARE(listed, (QStringList {"page.htm", "picture.htm", "sub"}));
    QCOMPARE(opened, QStringList());
}

QTEST_MAIN(FileListingTest)
#include "tst_filelisting.moc"
