#include "desktop/filedialog/FileChooser.h"
#include "desktop/widgets/KeptStandardIcons.h"

#include <QAccessible>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <malloc.h>

namespace {

using Round = std::function<void(const QString &folder)>;

void ignoreUpdate(QAccessibleEvent *) {}

// Run with glibc's per-thread cache of freed blocks off (see CMakeLists.txt): mallinfo2 counts the
// blocks in that cache as in use, up to some 240 KB a thread, and it fills slowly as rounds go by.
std::size_t heapInUse()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return mallinfo2().uordblks;
}

} // namespace

// What the program's windows and dialogs leave behind when they are opened, drawn and closed
// again and again, as a day's work does: the heap after many rounds is the heap after a few.
class MemoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundsLeaveNothing_data();
    void roundsLeaveNothing();

private:
    QTemporaryDir m_folder;
};

void MemoryTest::initTestCase()
{
    // As the program starts; a screen reader follows the work.
    KeptStandardIcons::install();
    QAccessible::installUpdateHandler(&ignoreUpdate);
    QAccessible::setActive(true);
    // Room for all a run draws, so that the cache's limit hides nothing.
    QPixmapCache::setCacheLimit(256 * 1024);
}

void MemoryTest::roundsLeaveNothing_data()
{
    QTest::addColumn<Round>("round");
    QTest::newRow("file dialog") << Round([](const QString &folder) {
        FileChooser chooser(nullptr, FileChooser::Mode::Open,
                            FileChooser::FileType {"html Files (*.htm)", {"*.htm"}, "htm"});
        chooser.setFolder(folder);
        chooser.show();
        QTest::qWait(20);
        chooser.grab();
    });
    QTest::newRow("question") << Round([](const QString &) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Velloran"), QStringLiteral("Save the changes?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // On X11 the buttons show the style's pictures, as the desktop's theme asks; here they are given.
        const QList<std::pair<QMessageBox::StandardButton, QStyle::StandardPixmap>> pictures {
            {QMessageBox::Save, QStyle::SP_DialogSaveButton},
            {QMessageBox::Discard, QStyle::SP_DialogDiscardButton},
            {QMessageBox::Cancel, QStyle::SP_DialogCancelButton}};
        for (const auto &[button, picture] : pictures)
            box.button(button)->setIcon(box.style()->standardIcon(picture));
        box.show();
        box.grab();
    });
    QTest::newRow("document window") << Round([](const QString &) {
        QMdiArea area;
        QMdiSubWindow *window = area.addSubWindow(new QTextEdit);
        area.show();
        window->showMaximized();
        area.grab();
        window->showNormal();
        area.grab();
    });
}

void MemoryTest::roundsLeaveNothing()
{
    QFETCH(Round, round);
    constexpr int warmUp = 5;
    constexpr int rounds = 40;
    for (int i = 0; i < warmUp; ++i)
        round(m_folder.path());
    const std::size_t before = heapInUse();
    for (int i = 0; i < rounds; ++i)
        round(m_folder.path());
    const std::size_t after = heapInUse();
    // The offscreen platform keeps some bytes of each window it has shown; a round's pictures are kilobytes.
    QVERIFY2(after < before + rounds * 1536,
             qPrintable(QStringLiteral("%1 bytes more after %2 rounds").arg(qint64(after - before)).arg(rounds)));
}

QTEST_MAIN(MemoryTest)
#include "tst_memory.moc"
