/*
 * Types the beginnings of names into the Open dialog's name box, checks which names the
 * completer's popup offers, and then steers that popup by keys. Before each data row init() builds
 * a fresh folder tree and points HOME into it; open() shows a dialog on one folder and waits for
 * its listing. Keys go to whichever widget has the keyboard at that moment, popup or focus, and
 * results are read back through the popup, the name box and the dialog. HOME belongs to the whole
 * process, so cleanup() restores it after each row.
 */
#include "desktop/filedialog/FileChooser.h"
#include "desktop/filedialog/FolderListing.h"

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Keys = QList<int>;

QLineEdit *nameBox(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QAbstractItemView *completionPopup(QWidget *dialog)
{
    auto *completer = dialog->findChild<QCompleter *>();
    return completer ? completer->popup() : nullptr;
}

// The names the popup offers, as it shows them; none while it is hidden.
QStringList offered(QWidget *dialog)
{
    QAbstractItemView *popup = completionPopup(dialog);
    QStringList names;
    if (!popup || !popup->isVisible())
        return names;
    // The popup's model holds just the completions that match, so its rows are the offer itself
    // and not the whole listing.
    for (int row = 0; row < popup->model()->rowCount(); ++row)
        names << popup->model()->index(row, 0).data().toString();
    return names;
}

// Where the window system sends a key: to an open popup, which has the keyboard, else to the focus.
QWidget *keyTarget()
{
    return QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
}

// The target is looked up again for each letter, since the first letter may open the popup and so
// move the keyboard. Characters outside Latin-1 would become 0 here, so rows must keep to Latin-1.
void type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(keyTarget(), c.toLatin1());
}

// A key may close the popup or the whole dialog, so the target is sought per key. Once nothing has
// the focus, the remaining keys are dropped.
void press(const Keys &keys)
{
    for (const int key : keys) {
        if (QWidget *target = keyTarget())
            QTest::keyClick(target, Qt::Key(key));
    }
}

} // namespace

// The Open dialog's name box offering the names a typed beginning could become.
class FileCompletionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theNamesThatStartAsTypedAreOffered_data();
    void theNamesThatStartAsTypedAreOffered();
    void keysMoveIntoTheOfferAndTakeIt_data();
    void keysMoveIntoTheOfferAndTakeIt();
    void hiddenNamesAreOfferedOnceShown_data();
    void hiddenNamesAreOfferedOnceShown();

private:
    QString path(const QString &relative) const { return QDir::cleanPath(m_tree->filePath(relative)); }
    // The dialog on screen in `folder`, its listing in, the name box with the focus.
    FileChooser *open(FileChooser::Mode mode, const QString &folder);

    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<FileChooser> m_dialog;
    QByteArray m_home;
};

void FileCompletionTest::init()
{
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    for (const char *folder : {"work/site", "work/sims", "home/site", "home/simple"})
        QVERIFY(QDir().mkpath(path(QLatin1String(folder))));
    // Names are all that matters here: each file is created empty and closed as its QFile goes out
    // of scope.
    for (const char *file : {"work/contact.htm", "work/Contents.htm", "work/page-10.htm", "work/page-9.htm", "work/notes.txt",
                             "work/.hidden.htm", "work/site/index.htm", "home/sims.htm", "home/site/index.htm", "home/site/.secret.htm"}) {
        QFile made(path(QLatin1String(file)));
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
    m_home = qgetenv("HOME");
    // Set before a dialog exists, so that a typed "~" leads into this tree and not to the home
    // folder of whoever runs the program.
    qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
}

// The dialog goes first, while the folders it shows are still there; resetting m_tree deletes them
// from the disk.
void FileCompletionTest::cleanup()
{
    m_dialog.reset();
    qputenv("HOME", m_home);
    m_tree.reset();
}

// The dialog stays owned by m_dialog, so the pointer holds until the next open() or cleanup().
// Null means that the window never became active or its listing never ended; callers must check it
// before typing.
FileChooser *FileCompletionTest::open(FileChooser::Mode mode, const QString &folder)
{
    const FileChooser::FileType pages {QStringLiteral("html Files (*.htm)"), {QStringLiteral("*.htm")}, QStringLiteral("htm")};
    m_dialog = std::make_unique<FileChooser>(nullptr, mode, pages);
    m_dialog->setFolder(path(folder));
    m_dialog->show();
    if (!QTest::qWaitForWindowActive(m_dialog.get()) || !QTest::qWaitFor([this] { return !m_dialog->listing().isListing(); }))
        return nullptr;
    nameBox(m_dialog.get())->setFocus();
    return m_dialog.get();
}

void FileCompletionTest::theNamesThatStartAsTypedAreOffered_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");
    // Folders first, then in the list's order: natural, letter case aside.
    QTest::newRow("files of the folder") << "con" << QStringList {"contact.htm", "Contents.htm"};
    QTest::newRow("letter case aside") << "CONT" << QStringList {"contact.htm", "Contents.htm"};
    // Compared letter by letter, "page-10.htm" would come first, as "1" sorts before "9"; natural
    // order compares 9 with 10.
    QTest::newRow("natural order") << "page" << QStringList {"page-9.htm", "page-10.htm"};
    QTest::newRow("folders with a slash") << "si" << QStringList {"sims/", "site/"};
    QTest::newRow("a folder typed before") << "site/i" << QStringList {"index.htm"};
    // "sims.htm" would sort between "simple" and "site" by name alone; it comes last because
    // folders precede files.
    QTest::newRow("the home folder typed") << "~/si" << QStringList {"simple/", "site/", "sims.htm"};
    QTest::newRow("a full path typed") << "FULL/home/site/" << QStringList {"index.htm"};
    QTest::newRow("a dot asks for hidden names") << "FULL/home/site/." << QStringList {".secret.htm"};
    // "notes.txt" is in the folder, but the dialog's one file type is *.htm.
    QTest::newRow("only the listed types") << "notes" << QStringList();
    QTest::newRow("hidden files are not listed") << ".hid" << QStringList();
    QTest::newRow("a wildcard is no beginning") << "c*" << QStringList();
    QTest::newRow("no name starts so") << "zz" << QStringList();
}

void FileCompletionTest::theNamesThatStartAsTypedAreOffered()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    FileChooser *dialog = open(FileChooser::Mode::Open, QStringLiteral("work"));
    QVERIFY(dialog);
    // replace() changes `typed` itself, so the name box is compared below with the expanded path.
    // The local `offered` hides the function of that name, hence the :: in the calls.
    type(typed.replace(QStringLiteral("FULL/"), m_tree->path() + QLatin1Char('/')));
    // A typed folder is read off the drawing thread: its names come a moment later.
    if (!offered.isEmpty())
        QTRY_COMPARE(::offered(dialog), offered);
    QCOMPARE(::offered(dialog), offered);
    // Offering names must leave the box as typed, with no completion written into it.
    QCOMPARE(nameBox(dialog)->text(), typed);
}

void FileCompletionTest::keysMoveIntoTheOfferAndTakeIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("nameBox");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("chosen");  // once the dialog is closed by the keys
    QTest::addColumn<QStringList>("offeredAfter");
    const QStringList none;
    QTest::newRow("Down, Return") << "con" << Keys {Qt::Key_Down, Qt::Key_Return} << "contact.htm" << "work" << "" << none;
    QTest::newRow("Down twice, Return") << "con" << Keys {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "Contents.htm" << "work" << ""
                                        << none;
    // Up from the box wraps round to the end of the offer: of "contact.htm" and "Contents.htm" it
    // lands on the second.
    QTest::newRow("Up from the box is the last") << "con" << Keys {Qt::Key_Up, Qt::Key_Return} << "Contents.htm" << "work" << "" << none;
    QTest::newRow("Tab moves in, Tab takes") << "con" << Keys {Qt::Key_Tab, Qt::Key_Tab} << "contact.htm" << "work" << "" << none;
    // The first Return puts the name into the box and leaves the dialog open; the second accepts
    // it.
    QTest::newRow("taken, then Return opens it")
        << "con" << Keys {Qt::Key_Down, Qt::Key_Return, Qt::Key_Return} << "contact.htm" << "work" << "work/contact.htm" << none;
    // With no name highlighted, Return accepts the text itself: "con" gains the default extension
    // and gives "con.htm", though no such file exists.
    QTest::newRow("Return with nothing highlighted") << "con" << Keys {Qt::Key_Return} << "con" << "work" << "work/con.htm" << none;
    QTest::newRow("Down and back up to the box") << "con" << Keys {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return} << "con" << "work"
                                                 << "work/con.htm" << none;
    QTest::newRow("Escape closes the offer") << "con" << Keys {Qt::Key_Down, Qt::Key_Escape} << "con" << "work" << "" << none;
    QTest::newRow("a folder taken is entered") << "sit" << Keys {Qt::Key_Down, Qt::Key_Return} << "" << "work/site" << "" << none;
    // A folder reached through a typed path is completed in the box, and the dialog stays in
    // "work"; the next offer then comes from inside "~/site/". A folder of the shown folder, as in
    // the row before, is entered instead.
    QTest::newRow("a typed folder's folder goes on")
        << "~/sit" << Keys {Qt::Key_Down, Qt::Key_Return} << "~/site/" << "work" << "" << QStringList {"index.htm"};
    // "~/sim" offers "simple/" and then "sims.htm", so it takes two Downs to reach the file.
    QTest::newRow("a typed folder's file") << "~/sim" << Keys {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return, Qt::Key_Return}
                                          << "~/sims.htm" << "work" << "home/sims.htm" << none;
}

void FileCompletionTest::keysMoveIntoTheOfferAndTakeIt()
{
    QFETCH(QString, typed);
    QFETCH(Keys, keys);
    QFETCH(QString, nameBox);
    QFETCH(QString, folder);
    QFETCH(QString, chosen);
    QFETCH(QStringList, offeredAfter);
    FileChooser *dialog = open(FileChooser::Mode::Open, QStringLiteral("work"));
    QVERIFY(dialog);
    type(typed);
    // The keys must wait for the popup; sent earlier, they would act on the name box.
    QTRY_VERIFY(!offered(dialog).isEmpty());
    press(keys);
    QCOMPARE(::nameBox(dialog)->text(), nameBox);
    QCOMPARE(dialog->folder(), path(folder));
    // An empty `chosen` means the keys should leave the dialog open, with no path chosen.
    QCOMPARE(dialog->isVisible(), chosen.isEmpty());
    QCOMPARE(dialog->chosenPath(), chosen.isEmpty() ? QString() : path(chosen));
    if (!offeredAfter.isEmpty())
        QTRY_COMPARE(offered(dialog), offeredAfter);
    QCOMPARE(offered(dialog), offeredAfter);
}

void FileCompletionTest::hiddenNamesAreOfferedOnceShown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");  // in any order
    QTest::newRow("in the folder shown") << ".hid" << QStringList {".hidden.htm"};
    QTest::newRow("in a folder typed") << "~/site/" << QStringList {".secret.htm", "index.htm"};
}

void FileCompletionTest::hiddenNamesAreOfferedOnceShown()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    FileChooser *dialog = open(FileChooser::Mode::Open, QStringLiteral("work"));
    QVERIFY(dialog);
    QTest::keyClick(nameBox(dialog), Qt::Key_H, Qt::ControlModifier);
    // Ctrl+H has the folder listed anew, so typing waits until rows are back and the listing is
    // complete.
    QTRY_VERIFY(dialog->listing().rowCount() > 0 && !dialog->listing().isListing());
    type(typed);
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    // Only the popup's names are sorted, so the expected lists must be written in sorted order:
    // ".secret.htm" before "index.htm".
    QTRY_COMPARE(sorted(::offered(dialog)), offered);
}

QTEST_MAIN(FileCompletionTest)
#include "tst_filecompletion.moc"
