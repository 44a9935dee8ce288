/*
 * Checks that the file list's accessible cells have stable identities and are released in time.
 * Each of five rounds opens a chooser on a folder of twenty files, asks for every cell twice,
 * switches to a folder with one file, then destroys the chooser. The ids collected on the way are
 * looked up in Qt's registry afterwards, to find interfaces that outlived their rows or their
 * dialog.
 */
#include "desktop/filedialog/FileChooser.h"
#include "desktop/filedialog/FolderListing.h"

#include <QAccessible>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <climits>
#include <memory>

namespace {

// Takes the place of the handler that would pass updates on, so the events the list raises go
// nowhere.
void ignoreUpdate(QAccessibleEvent *) {}

// Live interfaces among every id handed out so far, as Qt counts them from its first id up.
int liveInterfaces(QAccessible::Id highest)
{
    int live = 0;
    // The cast comes before the addition, so the sum is unsigned and does not overflow. With
    // highest still 0 the loop does not run and the count is 0.
    for (QAccessible::Id id = QAccessible::Id(INT_MAX) + 1; id <= highest; ++id)
        live += QAccessible::accessibleInterface(id) != nullptr;
    return live;
}

bool listed(FileChooser &chooser)
{
    // Folders are listed in the background, so rows may be read only after this returns true; it
    // gives up after 30 seconds.
    return QTest::qWaitFor([&chooser] { return !chooser.listing().isListing(); }, 30000);
}

} // namespace

// The dialogs' file list, read by a screen reader: the same cell for the same question, and
// nothing left behind once the rows or the dialog are gone.
class AccessibleListTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellsAreKeptAndLetGo();

private:
    QTemporaryDir m_first;
    QTemporaryDir m_second;
};

void AccessibleListTest::initTestCase()
{
    QAccessible::installUpdateHandler(&ignoreUpdate);
    QAccessible::setActive(true);
    for (int i = 0; i < 20; ++i) {
        // Padded to two digits, page00 to page19, so that page00.htm sorts first, as the test
        // expects of the first row.
        QFile file(m_first.filePath(QStringLiteral("page%1.htm").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFile other(m_second.filePath(QStringLiteral("other.htm")));
    QVERIFY(other.open(QIODevice::WriteOnly));
}

void AccessibleListTest::cellsAreKeptAndLetGo()
{
    // Kept across the rounds, so each count also covers the ids of the rounds before.
    QAccessible::Id highest = 0;
    int liveAfterFirst = -1;
    for (int round = 0; round < 5; ++round) {
        auto chooser = std::make_unique<FileChooser>(nullptr, FileChooser::Mode::Open,
                                                     FileChooser::FileType {"html Files (*.htm)", {"*.htm"}, "htm"});
        chooser->setFolder(m_first.path());
        chooser->show();
        QVERIFY(listed(*chooser));
        auto *view = chooser->findChild<QTreeView *>();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list && list->tableInterface());
        QCOMPARE(list->role(), QAccessible::Tree);
        const int columns = FolderListing::ColumnCount;
        // The header row counts as children too, ahead of the twenty file rows.
        QCOMPARE(list->childCount(), (20 + 1) * columns);
        QCOMPARE(list->child(0)->role(), QAccessible::ColumnHeader);
        QCOMPARE(list->child(0)->text(QAccessible::Name), chooser->listing().headerData(0, Qt::Horizontal).toString());
        QCOMPARE(list->child(columns)->text(QAccessible::Name), QStringLiteral("page00.htm"));
        QCOMPARE(list->child(columns)->role(), QAccessible::TreeItem);
        QList<QAccessible::Id> firstFolder;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *cell = list->child(i);
            QVERIFY(cell);
            QCOMPARE(list->child(i), cell);
            QCOMPARE(list->indexOfChild(cell), i);
            // One row is taken off for the header: child columns + 1 is the cell at row 0, column
            // 1.
            if (i >= columns)
                QCOMPARE(list->tableInterface()->cellAt(i / columns - 1, i % columns), cell);
            firstFolder << QAccessible::uniqueId(cell);
            highest = std::max(highest, firstFolder.last());
        }
        // Another folder: the first folder's cells go with its rows.
        chooser->setFolder(m_second.path());
        QVERIFY(listed(*chooser));
        QCOMPARE(list->childCount(), (1 + 1) * columns);
        QCOMPARE(list->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("other.htm"));
        int stale = 0;
        // An id that finds nothing is fine; what counts as stale is one still registered whose
        // interface is no longer valid.
        for (QAccessible::Id id : firstFolder)
            stale += QAccessible::accessibleInterface(id) && !QAccessible::accessibleInterface(id)->isValid();
        QCOMPARE(stale, 0);
        // The id is taken while the chooser lives, as the cell's pointer must not be used after
        // the reset.
        const QAccessible::Id otherCell = QAccessible::uniqueId(list->tableInterface()->cellAt(0, 0));
        highest = std::max(highest, otherCell);
        chooser.reset();
        QVERIFY(!QAccessible::accessibleInterface(otherCell));
        const int live = liveInterfaces(highest);
        // The first round sets the baseline, which allows for interfaces that stay for other
        // reasons; a cell leaked per round would raise the later counts.
        if (round == 0)
            liveAfterFirst = live;
        QCOMPARE(live, liveAfterFirst);
    }
}

QTEST_MAIN(AccessibleListTest)
#include "tst_accessible_list.moc"
