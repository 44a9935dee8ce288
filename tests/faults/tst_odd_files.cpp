// Special and edge files through the Open command, into the real text area, and saved back.
#include "CaseFolder.h"
#include "FaultEditor.h"
#include "FaultReport.h"
#include "core/ProductNames.h"
#include "core/files/FileMessages.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Puts one odd file or device in front of a FaultEditor per table row, opens it by the Open
// command or from the recent list, and, if a window appears, saves it straight back to the same
// path. The text must equal the file's bytes, and the saved file those bytes plus CR LF; a refused
// file must give one message and no window. Observations are gathered and reported before the
// first check, so a failing row still has its line. Folder and socket last for one row, from init
// to cleanup.
QByteArray everyByteFor(qsizetype size)
{
    QByteArray bytes(size, '\0');
    // The values run from 0 to 255 and start again, so 65,000 bytes hold 253 full rounds and 232
    // more. NUL, CR and LF are among them, as are bytes that are not valid UTF-8.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i % 256);
    return bytes;
}

// One line, no line end anywhere, of about 20 MB.
QByteArray longLine()
{
    // The piece is 39 bytes long and is repeated 524,288 times, which makes 20,447,232 bytes.
    return QByteArray("<B>one long line</B> &amp; no line end ").repeated(20 * 1024 * 1024 / 40);
}

} // namespace

class SpecialFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openSpecialFile_data();
    void openSpecialFile();

private:
    // Puts the kind of file at a path in the test's folder (or names a device) and returns the path.
    QString make(const QString &kind, const QByteArray &bytes);

    std::optional<CaseFolder> m_dir;
    // Stays open while the row runs, so that the socket file has a listener behind it; -1 means
    // that there is none.
    int m_socket = -1;
};

void SpecialFilesTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

void SpecialFilesTest::cleanup()
{
    if (m_socket >= 0)
        ::close(m_socket);
    // Reset so that the next row does not close a descriptor number that may by then belong to
    // something else.
    m_socket = -1;
    m_dir.reset();
}

// An empty result means failure, which the caller must check. Kinds without a branch of their own,
// such as "65000" or "cr", only name an ordinary file that gets the given bytes; the other kinds
// ignore them.
QString SpecialFilesTest::make(const QString &kind, const QByteArray &bytes)
{
    if (kind.startsWith(QLatin1StringView("/dev/")))
        return kind;
    const QString path = m_dir->filePath(kind + QStringLiteral(".htm"));
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1StringView("fifo")) {
        if (::mkfifo(name.constData(), 0644) != 0)
            return QString();
    } else if (kind == QLatin1StringView("socket")) {
        // Stored before bind and listen are tried, so cleanup closes it even when one of them
        // fails.
        m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // sun_path is a small fixed array: the copy is cut to fit and ends with a NUL, so the
        // folder's path must be short enough for the whole name.
        qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_socket, 1) != 0)
            return QString();
    } else if (kind == QLatin1StringView("folder")) {
        if (!QDir().mkdir(path))
            return QString();
    } else if (!writeBytes(path, bytes)) {
        return QString();
    }
    return path;
}

void SpecialFilesTest::openSpecialFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("throughRecentList");
    QTest::addColumn<QString>("message");  // %1 is the path

    const QString cannotOpen = FileMessages::cannotOpen + QStringLiteral("%1");
    // An ordinary blocking open for reading would wait here until a writer came.
    QTest::newRow("FIFO with no writer") << "fifo" << QByteArray() << false << cannotOpen;
    QTest::newRow("UNIX socket") << "socket" << QByteArray() << false << cannotOpen;
    // Reading this to its end would never finish, while /dev/null in the next row gives no bytes
    // at all; both must be refused, unlike the empty regular file below.
    QTest::newRow("/dev/zero") << "/dev/zero" << QByteArray() << false << cannotOpen;
    QTest::newRow("/dev/null") << "/dev/null" << QByteArray() << false << cannotOpen;
    QTest::newRow("a folder") << "folder" << QByteArray() << false << cannotOpen;
    // This row and the next hold the limit from both sides: 65,000 bytes open, one more is
    // refused.
    QTest::newRow("exactly 65,000 bytes") << "65000" << everyByteFor(65000) << false << "";
    QTest::newRow("65,001 bytes") << "65001" << everyByteFor(65001) << false << FileMessages::fileTooLarge;
    QTest::newRow("empty file") << "empty" << QByteArray() << false << "";
    QTest::newRow("only NUL bytes") << "nul" << QByteArray(4096, '\0') << false << "";
    // Lone CRs must come back as they were, neither turned into CR LF nor joined with the one
    // added at the end.
    QTest::newRow("only CR line ends")
        << "cr" << QByteArray("<HTML>\r<Body>\rone\r\rtwo\r</Body>\r</HTML>\r") << false << "";
    // Far above the limit that the Open command keeps, yet expected to open, as the recent list
    // does not apply that limit.
    QTest::newRow("20 MB on one line, reopened from the recent list") << "long" << longLine() << true << "";
}

void SpecialFilesTest::openSpecialFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, throughRecentList);
    QFETCH(QString, message);

    FaultEditor editor;
    QVERIFY(editor.start());
    QString path;
    // The file has to be opened while small, because one refused for its size would not get into
    // the list.
    if (throughRecentList) {
        // Listed while it was small; another program made it large afterwards.
        path = make(kind, QByteArrayLiteral("<HTML>\r\n"));
        QVERIFY(!path.isEmpty());
        editor.open(path);
        QCOMPARE(editor.frame.recentItems().itemCaption(0), path);
        QVERIFY(writeBytes(path, bytes));
        // Only messages from the reopening may count in the checks below.
        editor.fakes.messages.shown.clear();
    } else {
        path = make(kind, bytes);
        QVERIFY(!path.isEmpty());
    }
    // Decides whether the path may be read back after a refusal; reading a FIFO or /dev/zero could
    // wait or run without end.
    const bool regular = QFileInfo(path).isFile();
    // Counted after the first opening of a recent-list row, so the window from that opening is not
    // taken for the new one.
    const int windowsBefore = int(editor.documents().size());
    DocumentWindow *before = editor.active();

    if (throughRecentList)
        editor.recentItem(0)->trigger();
    else
        editor.open(path);

    const bool opened = editor.documents().size() == windowsBefore + 1 && editor.active() != before;
    const QByteArray text = opened ? editor.active()->textControl()->text() : QByteArray();
    QByteArray saved;
    if (opened) {
        editor.save(path);
        saved = fileBytes(path);
    }
    // Looked up after the save; the path must be the first entry and visible.
    const bool listed = editor.frame.recentItems().isItemVisible(0) && editor.frame.recentItems().itemCaption(0) == path;

    QStringList observed {FaultReport::messages(editor.fakes.messages, m_dir->path())};
    if (opened) {
        observed << (text == bytes ? QStringLiteral("opened, %1 bytes byte-exact").arg(text.size())
                                   : QStringLiteral("opened, text DIFFERS (%1 of %2 bytes)").arg(text.size()).arg(bytes.size()))
                 << (saved == bytes + "\r\n" ? QStringLiteral("saved back as the bytes + CR LF")
                                             : QStringLiteral("saved back DIFFERENTLY (%1 bytes)").arg(saved.size()));
    } else {
        observed << QStringLiteral("no window");
        if (regular)
            observed << (fileBytes(path) == bytes ? QStringLiteral("file unchanged") : QStringLiteral("file CHANGED"));
    }
    observed << (listed ? QStringLiteral("listed in the recent files") : QStringLiteral("not in the recent files"))
             << (editor.fakes.pointer.busyDepth == 0 ? QStringLiteral("pointer back to normal")
                                                     : QStringLiteral("pointer left busy"));
    FaultReport::line(QStringLiteral("Opening special files"), QString::fromUtf8(QTest::currentDataTag()), observed);

    // Checked for opened and refused files alike, since an early way out could leave the pointer
    // busy.
    QCOMPARE(editor.fakes.pointer.busyDepth, 0);
    if (message.isEmpty()) {
        QCOMPARE(editor.fakes.messages.shown.size(), 0);
        QVERIFY(opened);
        // Sizes are compared first, and the contents with QVERIFY, so a mismatch gives a short
        // message even for 20 MB.
        QCOMPARE(text.size(), bytes.size());
        QVERIFY(text == bytes);
        QCOMPARE(editor.active()->caption(), path.toUpper());
        QCOMPARE(editor.active()->filePath(), path);
        // An empty file, for example, is saved back as 2 bytes.
        QCOMPARE(saved.size(), bytes.size() + 2);
        QVERIFY(saved == bytes + "\r\n");
        QVERIFY(listed);
        return;
    }
    QCOMPARE(editor.fakes.messages.shown.size(), 1);
    // The cannot-open text carries a place for the path; a message without one is compared as it
    // stands.
    QCOMPARE(editor.fakes.messages.shown.first().message, message.contains(u"%1") ? message.arg(path) : message);
    QCOMPARE(editor.fakes.messages.shown.first().title, ProductNames::title);
    QVERIFY(!opened);
    QCOMPARE(editor.documents().size(), windowsBefore);
    if (regular)
        QVERIFY(fileBytes(path) == bytes);
    // A file refused for its size is not listed; one that could not be read is, as it was asked for.
    QCOMPARE(listed, message != FileMessages::fileTooLarge);
}

QTEST_MAIN(SpecialFilesTest)
#include "tst_odd_files.moc"
