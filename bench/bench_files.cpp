// Opening and saving files through the real program, against reading and writing the same bytes
// with plain system calls: a 65,000-byte page, and a 20 MB one opened and saved.
// Usage: bench_files [--reps N] [--folder DIR]   (DIR: where the files go; default the temp folder)

#include "BenchSupport.h"

#include "core/ports/FileSystem.h"
#include "core/ports/SettingsStore.h"
#include "desktop/widgets/ScintillaTextArea.h"
#include "desktop/windows/DocumentWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Nanoseconds are read because whole milliseconds would be too coarse for reading a small file:
// 42,000 ns gives 0.042.
double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Names the file system for the heading of the results, since the cost of fsync depends on it; on
// tmpfs, for one, no disk is involved.
QString fileSystemName(const QString &folder)
{
    struct statfs info {};
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return QStringLiteral("unknown");
    // The cast keeps 0x9123683E comparable where f_type is a signed 32-bit field and would hold it
    // as a negative number.
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return QStringLiteral("ext4");
    case 0x01021994: return QStringLiteral("tmpfs");
    case 0x58465342: return QStringLiteral("xfs");
    case 0x9123683E: return QStringLiteral("btrfs");
    case 0x794C7630: return QStringLiteral("overlay");
    default: return QStringLiteral("type 0x%1").arg(static_cast<unsigned long>(info.f_type), 0, 16);
    }
}

// The yardstick for reading: open, size, read the whole file into one buffer, close.
QByteArray rawRead(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    struct stat info {};
    ::fstat(fd, &info);
    // Left uninitialized so that the yardstick does not pay for zeroing 20 MB that read()
    // overwrites at once.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    // One read() may return fewer bytes than asked for, so each pass continues at `done`. End of
    // file (0) and an error (-1) both end the loop.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got <= 0)
            break;
        done += got;
    }
    ::close(fd);
    // Cuts off the part that was never filled; a short read then shows in the size, which
    // reopenRuns checks.
    bytes.truncate(done);
    return bytes;
}

// The yardstick for saving: write the bytes over the file in place and wait for the disk.
bool rawWrite(const QString &path, const QByteArray &bytes)
{
    // O_TRUNC empties an existing file but keeps its inode and links; the mode 0644 matters only
    // when the file is created.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put <= 0)
            break;
        done += put;
    }
    // write() may leave the bytes in the page cache, so without fsync this would time a memory
    // copy and not a save.
    const bool synced = ::fsync(fd) == 0;
    // close() stands first in the condition so that the descriptor is released even when the write
    // or the fsync failed.
    return ::close(fd) == 0 && synced && done == bytes.size();
}

// Notes which text areas have painted their text since the last reset, wherever they were made.
class TextPaints : public QObject
{
public:
    // Must run before each timed action: the set keeps addresses of areas that may be gone, and a
    // new area could be given the same address and pass for painted.
    void reset() { m_painted.clear(); }
    bool painted(const ScintillaTextArea *area) const { return m_painted.contains(area); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // A scroll area paints its text through its viewport, so the event arrives at the
            // viewport and the area is found as its parent. Paints of frames, scroll bars and
            // other widgets do not count.
            if (auto *area = qobject_cast<ScintillaTextArea *>(watched->parent()); area && area->viewport() == watched)
                m_painted.insert(area);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSet<const ScintillaTextArea *> m_painted;
};

class FilesBench
{
public:
    FilesBench(Desktop &desktop, int reps) : m_p(desktop), m_reps(reps) { qApp->installEventFilter(&m_paints); }

    void run(const QString &folder);

private:
    // Runs an action that makes a document window, then the event loop until its text has
    // painted. Milliseconds, or -1 on timeout; the window is left open.
    double timedNewWindow(const std::function<void()> &action, DocumentWindow **made);
    void closeWindow(DocumentWindow *window);
    // The menu item that reopenRecent reads, and the stored entry it is refilled from.
    void putFirstInRecentList(const QString &path);
    QList<double> reopenRuns(const QString &path, qsizetype size, QList<double> &raw);
    // Saves the window's text over a file at path that has a second hard link; milliseconds or -1.
    double timedInPlaceSave(const QString &path, DocumentWindow &window);
    void report(const QString &what, const QList<double> &millis, const QString &goal = QString());
    void ratio(const QString &what, double value, const QString &goal = QString());
    QMdiSubWindow *subWindowOf(DocumentWindow *window) const;

    Desktop &m_p;
    int m_reps;
    TextPaints m_paints;
};

QMdiSubWindow *FilesBench::subWindowOf(DocumentWindow *window) const
{
    for (QMdiSubWindow *sub : m_p.mainWindow().mdiArea()->subWindowList()) {
        if (sub->widget() == window)
            return sub;
    }
    return nullptr;
}

double FilesBench::timedNewWindow(const std::function<void()> &action, DocumentWindow **made)
{
    QSet<QWidget *> before;
    for (QMdiSubWindow *sub : m_p.mainWindow().mdiArea()->subWindowList())
        before.insert(sub->widget());
    m_paints.reset();
    QElapsedTimer timer;
    timer.start();
    action();
    DocumentWindow *window = nullptr;
    for (QMdiSubWindow *sub : m_p.mainWindow().mdiArea()->subWindowList()) {
        if (!before.contains(sub->widget()))
            window = qobject_cast<DocumentWindow *>(sub->widget());
    }
    *made = window;
    if (!window)
        return -1;
    while (!m_paints.painted(window->textControl())) {
        if (timer.elapsed() > 60000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return elapsedMs(timer);
}

// Accepts null, as left by a failed timedNewWindow. The pause lets work set off by the close run
// now and not inside the next timing.
void FilesBench::closeWindow(DocumentWindow *window)
{
    if (QMdiSubWindow *sub = window ? subWindowOf(window) : nullptr)
        sub->close();
    Bench::settle(200);
}

void FilesBench::putFirstInRecentList(const QString &path)
{
    // As another running copy would list it: in the store, then read into the list and its menu.
    m_p.platform().settings.setValue(QStringLiteral("Nimbrel"), QStringLiteral("Recent Files"), QStringLiteral("RecentFile1"), path);
    m_p.program().recentFiles().loadRecentMenu();
}

void FilesBench::report(const QString &what, const QList<double> &millis, const QString &goal)
{
    Bench::report(78, what, millis, goal);
}

void FilesBench::ratio(const QString &what, double value, const QString &goal)
{
    std::printf("%-78s %9.3f\n", qPrintable(what), value);
    std::fflush(stdout);
    Bench::figure(what, value, QString(), goal);
}

// Reopens the file from the recent list and reads it raw, alternating; returns the reopen times.
QList<double> FilesBench::reopenRuns(const QString &path, qsizetype size, QList<double> &raw)
{
    putFirstInRecentList(path);
    QList<double> open;
    rawRead(path);
    for (int r = 0; r < m_reps; ++r) {
        Bench::settle(200);
        QElapsedTimer timer;
        timer.start();
        const QByteArray bytes = rawRead(path);
        raw.append(bytes.size() == size ? elapsedMs(timer) : -1);
        DocumentWindow *window = nullptr;
        const double ms = timedNewWindow([&] { m_p.program().reopenRecent(0); }, &window);
        if (window && window->textControl()->length() != size)
            std::printf("  the reopened window holds %lld bytes, not %lld\n",
                        static_cast<long long>(window->textControl()->length()), static_cast<long long>(size));
        open.append(ms);
        closeWindow(window);
    }
    return open;
}

void FilesBench::run(const QString &folder)
{
    std::printf("files in %s (%s); %d runs each, median\n", qPrintable(folder), qPrintable(fileSystemName(folder)), m_reps);
    const QString smallPath = folder + QStringLiteral("/page.htm");
    const QString largePath = folder + QStringLiteral("/large.htm");
    const QByteArray small = Bench::makeDocument(65000, false);
    const QByteArray large = Bench::makeDocument(20 * 1024 * 1024, false);
    if (!rawWrite(smallPath, small) || !rawWrite(largePath, large)) {
        std::printf("cannot write the files in %s\n", qPrintable(folder));
        return;
    }

    QList<double> newWindow;
    for (int r = 0; r < m_reps; ++r) {
        Bench::settle(200);
        DocumentWindow *window = nullptr;
        newWindow.append(timedNewWindow([&] { m_p.program().newDocument(); }, &window));
        closeWindow(window);
    }
    const double created = Bench::median(newWindow);
    report(QStringLiteral("new document window (Program::newDocument), shown and painted"), newWindow);

    const QList<std::pair<QString, qsizetype>> files {{smallPath, small.size()}, {largePath, large.size()}};
    for (const auto &[path, size] : files) {
        const QString name = size == small.size() ? QStringLiteral("65,000 bytes") : QStringLiteral("20 MB");
        QList<double> raw;
        const QList<double> open = reopenRuns(path, size, raw);
        report(QStringLiteral("open %1 (reopenRecent) to window shown and painted").arg(name), open);
        report(QStringLiteral("read %1 raw (open + read into a QByteArray)").arg(name), raw);
        // Where the rest goes: the same window and bytes without the recent list, caption and busy pointer.
        QList<double> parts;
        for (int r = 0; r < m_reps; ++r) {
            Bench::settle(200);
            DocumentWindow *window = nullptr;
            parts.append(timedNewWindow(
                [&] {
                    m_p.program().newDocument();
                    if (DocumentWindow *made = m_p.mainWindow().activeDocumentWindow())
                        made->textArea().loadBytes(m_p.platform().files.readAll(path).bytes.value_or(QByteArray()));
                },
                &window));
            closeWindow(window);
        }
        report(QStringLiteral("  what-if: newDocument + readAll + loadBytes %1, painted").arg(name), parts);
        const double openMs = Bench::median(open), rawMs = Bench::median(raw);
        if (rawMs > 0) {
            ratio(QStringLiteral("ratio open %1 / raw read").arg(name), openMs / rawMs);
            ratio(QStringLiteral("ratio (open %1 - new window) / raw read").arg(name), (openMs - created) / rawMs,
                  QStringLiteral("< 2"));
        }
    }

    // Saving: what the Save command does once the name is known, on the 20 MB document's text.
    putFirstInRecentList(largePath);
    DocumentWindow *window = nullptr;
    timedNewWindow([&] { m_p.program().reopenRecent(0); }, &window);
    if (!window)
        return;
    Bench::waitUntilIdle(600000);
    const QString savePath = folder + QStringLiteral("/saved.htm");
    const QString linkedPath = folder + QStringLiteral("/linked.htm");
    const QString rawPath = folder + QStringLiteral("/raw.htm");
    QList<double> extract, write, save, inPlace, rawSave;
    for (int r = 0; r < m_reps; ++r) {
        Bench::settle(200);
        QElapsedTimer timer;
        timer.start();
        QByteArray bytes = window->textArea().text();
        bytes.append("\r\n");
        extract.append(elapsedMs(timer));
        // The Save command after its dialog: the document's text and a line end, written safely.
        timer.start();
        const bool saved = m_p.program().files().writeDocument(savePath, *window);
        save.append(saved ? elapsedMs(timer) : -1);
        write.append(saved ? save.last() - extract.last() : -1);
        if (!saved)
            std::printf("  writeDocument failed\n");
        Bench::settle(200);
        timer.start();
        rawSave.append(rawWrite(rawPath, bytes) ? elapsedMs(timer) : -1);
    }
    // Apart from the others, so that writing back its extra 20 MB file does not fall into their runs.
    for (int r = 0; r < m_reps; ++r)
        inPlace.append(timedInPlaceSave(linkedPath, *window));
    closeWindow(window);
    report(QStringLiteral("save 20 MB: DocumentFiles::writeDocument (text + CR LF; new file, fsync, rename, fsync folder)"), save);
    report(QStringLiteral("  text() + CR LF alone"), extract);
    report(QStringLiteral("  the rest: writing (new file, owner and attributes, write, fsync, rename)"), write);
    report(QStringLiteral("save 20 MB in place (a file with two hard links: reserve, read old, write, fsync)"), inPlace);
    report(QStringLiteral("write 20 MB raw (open O_TRUNC + write + fsync + close)"), rawSave);
    if (Bench::median(rawSave) > 0) {
        ratio(QStringLiteral("ratio save 20 MB / raw write + fsync"), Bench::median(save) / Bench::median(rawSave),
              QStringLiteral("< 2"));
        ratio(QStringLiteral("ratio save 20 MB in place / raw write + fsync"), Bench::median(inPlace) / Bench::median(rawSave));
    }
}

double FilesBench::timedInPlaceSave(const QString &path, DocumentWindow &window)
{
    // A second name keeps the file from being replaced by rename: the save writes it in place.
    const QString second = path + QStringLiteral(".second");
    QFile::remove(path);
    QFile::remove(second);
    if (!rawWrite(path, Bench::makeDocument(20 * 1024 * 1024, false))
        || ::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) != 0)
        return -1;
    Bench::settle(200);
    QElapsedTimer timer;
    timer.start();
    const bool saved = m_p.program().files().writeDocument(path, window);
    const double ms = elapsedMs(timer);
    struct stat info {};
    if (!saved || ::stat(QFile::encodeName(second).constData(), &info) != 0 || info.st_nlink != 2) {
        std::printf("  the save in place failed or broke the link\n");
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));

    const QStringList args = QCoreApplication::arguments();
    const auto option = [&args](const QString &name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const int reps = option(QStringLiteral("--reps")).isEmpty() ? 7 : option(QStringLiteral("--reps")).toInt();
    QTemporaryDir scratch((option(QStringLiteral("--folder")).isEmpty() ? QDir::tempPath() : option(QStringLiteral("--folder")))
                          + QStringLiteral("/velloran-files-XXXXXX"));
    if (!scratch.isValid()) {
        std::printf("cannot make a folder for the files: %s\n", qPrintable(scratch.errorString()));
        return 1;
    }

    Desktop p;
    p.program().startUp();
    Bench::waitExposed(p.mainWindow());
    Bench::settle(500);
    FilesBench(p, reps).run(scratch.path());
    return 0;
}
