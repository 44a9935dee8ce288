/*
 * Drives the Open and Save dialogs over a real folder tree and checks where they start, which path
 * they return and how their listing behaves. showOpen() and showSave() return only once the dialog
 * is gone, so each test first sets up WindowWatcher objects whose callbacks look at the dialog,
 * act on it and close it. Many tests go through run(), which also asks DialogFolders for the start
 * folder and notes the choice; the rest call the dialog directly and keep what they saw in local
 * variables. init() makes the tree, the folder memory and the dialog anew for each data row, so no
 * row inherits a last folder.
 */
#include "EditorFixture.h"

#include "core/files/DialogFolders.h"
#include "system/posix/LocalFolders.h"
#include "desktop/filedialog/FileChooser.h"
#include "desktop/filedialog/FolderListing.h"
#include "desktop/adapters/QtFileDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeView>
#include <memory>

namespace {

enum class Mode { Open, Save };
// How the dialog leaves a folder: by its Parent Directory button, for a folder typed, or by Cancel.
enum class Leave { Up, Typed, Cancel };

// What a person would do in the dialog: type a name (or leave the box as it is), then press
// the accept button or Cancel.
struct Answer
{
    // No value leaves the box untouched; an empty string would clear it.
    std::optional<QString> typed;
    // Applies to both names: false presses Cancel after typing.
    bool accept = true;
    // Typed and accepted in turn if the dialog is still open after the first name.
    std::optional<QString> thenTyped = std::nullopt;
};

// What the dialog showed while it was on screen.
struct Seen
{
    // Stays false when no FileChooser came up, so a test can tell a dialog that was never seen
    // from one whose values happen to be empty.
    bool shown = false;
    QWidget *parent = nullptr;
    bool modal = false;
    bool hasNameBox = false;
    QString title;
    QStringList fileTypes;
    QString acceptButton;
    QString folder;
    QString nameBox;
    QStringList questions;  // message boxes that came up after the accept button was pressed
    // True only if the accept button was pressed and the dialog was gone before answer() had to
    // cancel it.
    bool closedByAccept = false;
    // While it stayed open after the first name: its folder, name box and listing.
    QString folderBetween;
    // The three "between" values are filled only when a second name is given and the first left
    // the dialog open; otherwise they stay empty.
    QString nameBoxBetween;
    QStringList listedBetween;
};

// The names of the dialog's listing by row, once it is complete.
QStringList listed(FileChooser *dialog)
{
    // Waiting runs the event loop, which lets the listing's results arrive. A wait that times out
    // returns a marker that no expected list contains, so the comparison fails with a readable
    // reason.
    if (!QTest::qWaitFor([dialog] { return !dialog->listing().isListing(); }))
        return {QStringLiteral("(still listing)")};
    QStringList names;
    for (int row = 0; row < dialog->listing().rowCount(); ++row)
        names << dialog->listing().fileName(row);
    return names;
}

QLineEdit *nameBox(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// Null when the dialog lacks the button box or that button. look() and typeAndPress() rely on this
// to find out whether the dialog has Open or Save.
QPushButton *button(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return buttons ? buttons->button(which) : nullptr;
}

// The tool button beside the folder box that goes up a folder, by the name a screen reader says.
QToolButton *parentButton(QWidget *dialog)
{
    for (QToolButton *button : dialog->findChildren<QToolButton *>()) {
        if (button->accessibleName() == QLatin1String("Parent Directory"))
            return button;
    }
    return nullptr;
}

// A double click on the listing's entry of that name as the window system sends it: a click, then a
// press marked double.
void doubleClick(FileChooser *dialog, QTreeView *view, const QString &name)
{
    // match() by default finds entries that begin with the text, letter case aside, and stops at
    // the first one. A name passed here must therefore not be the beginning of an earlier entry.
    const QModelIndexList found = dialog->listing().match(dialog->listing().index(0, 0), Qt::DisplayRole, name);
    // A failure here leaves only this helper; the test is marked as failed but its callback
    // carries on.
    QVERIFY(!found.isEmpty());
    // visualRect() is in viewport coordinates, so the clicks have to go to the viewport and not to
    // the view.
    const QPoint at = view->visualRect(found.first()).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Records the dialog as it first appears, so it has to run before answer() types or presses
// anything.
void look(FileChooser *dialog, Seen &seen)
{
    seen.shown = true;
    seen.parent = dialog->parentWidget();
    seen.modal = dialog->isModal();
    seen.hasNameBox = nameBox(dialog) != nullptr;
    seen.title = dialog->windowTitle();
    if (const auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < types->count(); ++i)
            seen.fileTypes << types->itemText(i);
    }
    for (const auto which : {QDialogButtonBox::Open, QDialogButtonBox::Save}) {
        // The ampersand marks the button's shortcut letter; it is removed so that "&Open" compares
        // equal to "Open".
        if (const QPushButton *accept = button(dialog, which))
            seen.acceptButton = accept->text().remove(QLatin1Char('&'));
    }
    seen.folder = dialog->folder();
    seen.nameBox = nameBox(dialog) ? nameBox(dialog)->text() : QString();
}

// The name is entered by key events after the box is cleared, so the dialog reacts as it does to a
// person's typing. If the wanted button is missing nothing is pressed, and the dialog stays open
// for answer() to cancel.
void typeAndPress(FileChooser *dialog, const std::optional<QString> &typed, bool accept)
{
    QLineEdit *box = nameBox(dialog);
    if (typed && box) {
        box->clear();
        QTest::keyClicks(box, *typed);
    }
    QPushButton *pressed = nullptr;
    if (!accept)
        pressed = button(dialog, QDialogButtonBox::Cancel);
    else
        pressed = button(dialog, QDialogButtonBox::Open) ? button(dialog, QDialogButtonBox::Open) : button(dialog, QDialogButtonBox::Save);
    // click() runs the dialog's handlers before it returns, so callers can look at isVisible()
    // straight afterwards.
    if (pressed)
        pressed->click();
}

void answer(FileChooser *dialog, const Answer &given, Seen &seen)
{
    typeAndPress(dialog, given.typed, given.accept);
    // The second name is for input that does not close the dialog, such as a folder to enter or a
    // wildcard. If the first name was accepted, it is skipped.
    if (dialog->isVisible() && given.thenTyped) {
        seen.folderBetween = dialog->folder();
        seen.nameBoxBetween = nameBox(dialog) ? nameBox(dialog)->text() : QString();
        seen.listedBetween = listed(dialog);
        typeAndPress(dialog, given.thenTyped, given.accept);
    }
    // Taken before the reject() below, which would otherwise make a cancelled dialog look like an
    // accepted one.
    seen.closedByAccept = given.accept && !dialog->isVisible();
    // A dialog that did not close (it asked something, or had no buttons) is cancelled.
    if (dialog->isVisible())
        static_cast<QDialog *>(dialog)->reject();
}

// The real disk, with a home folder of the test's own.
class FoldersWithHome : public LocalFolders
{
public:
    explicit FoldersWithHome(QString home) : m_home(std::move(home)) {}
    // Where a first dialog starts, through DialogFolders. A "~" typed into the name box does not
    // come here: it follows the HOME variable, as the "~/page.htm" row shows, which ends up in
    // "home" while this folder is "work".
    QString home() const override { return m_home; }

private:
    QString m_home;
};

} // namespace

// The frame's Open and Save dialogs, driven as a person would.
class FileDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsAnHtmlDialog_data();
    void showsAnHtmlDialog();
    void openAcceptsANameThatDoesNotExist();
    void typedNameWithoutExtensionGetsHtm_data();
    void typedNameWithoutExtensionGetsHtm();
    void openTakesATypedNameThatIsThereAsTyped_data();
    void openTakesATypedNameThatIsThereAsTyped();
    void saveOpensInTheFolderOfTheGivenPath();
    void saveWithABareNameOpensInTheLastFolder_data();
    void saveWithABareNameOpensInTheLastFolder();
    void pathInAFolderThatIsGoneOpensInTheLastFolder();
    void saveReplacesAnExistingFileWithoutAsking_data();
    void saveReplacesAnExistingFileWithoutAsking();
    void typedNamesAreTakenFromTheShownFolder_data();
    void typedNamesAreTakenFromTheShownFolder();
    void theListingAndTheNameBoxFollowEachOther();
    void thePointerIsBusyUntilTheListingArrives();
    void leavingAFolderWhileItIsListedStopsItsListing_data();
    void leavingAFolderWhileItIsListedStopsItsListing();
    void theParentDirectoryButtonGoesUpBelowTheRoot_data();
    void theParentDirectoryButtonGoesUpBelowTheRoot();
    void aNewFolderIsMadeAndEntered_data();
    void aNewFolderIsMadeAndEntered();
    void qtsFileDialogStateIsNeitherReadNorWritten();

private:
    // Shows one dialog, answers it as `given` says and fills `seen`; the chosen path, or no value
    // when it was cancelled.
    std::optional<QString> run(Mode mode, const QString &fileName, const Answer &given, Seen &seen);
    QString path(const QString &relative) const { return m_folder->filePath(relative); }
    // Empty files at these paths in the test's folder.
    bool makeFiles(const QStringList &relative) const;

    std::unique_ptr<QTemporaryDir> m_folder;
    // The process's current folder before init() changed it, put back by cleanup().
    QString m_workingFolder;
    std::unique_ptr<QWidget> m_parentWindow;
    // The same window as m_parentWindow, not owned; the dialog's parent is compared with it.
    QWidget *m_parent = nullptr;
    std::unique_ptr<FoldersWithHome> m_disk;
    // Built on *m_disk, so cleanup() lets it go before the disk object.
    std::unique_ptr<DialogFolders> m_folders;
    std::unique_ptr<QtFileDialog> m_dialog;
};

// Stops at the first file that cannot be created. The parent folders must exist already, and a
// file already there is emptied.
bool FileDialogTest::makeFiles(const QStringList &relative) const
{
    for (const QString &name : relative) {
        if (!QFile(path(name)).open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

void FileDialogTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Home ("work"), elsewhere ("other") and the current folder ("bin") are three different
    // places, so the folder a dialog shows tells which rule picked it. Falling back to the current
    // folder would show up as "bin".
    QVERIFY(QDir().mkpath(path(QStringLiteral("work"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("other"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("bin"))));
    // The working folder is the program's own, as once it is installed; "work" is the user's home.
    m_workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(path(QStringLiteral("bin"))));
    m_parentWindow = std::make_unique<QWidget>();
    m_parentWindow->show();
    m_parent = m_parentWindow.get();
    m_disk = std::make_unique<FoldersWithHome>(path(QStringLiteral("work")));
    m_folders = std::make_unique<DialogFolders>(*m_disk);
    // One dialog object for the whole run, as the program has.
    m_dialog = std::make_unique<QtFileDialog>(*m_parent);
}

// Undoes init() in reverse: the dialog before its parent window, the folder memory before its
// disk. The current folder is restored before the tree is deleted, so the process does not stand
// in a folder that is gone.
void FileDialogTest::cleanup()
{
    m_dialog.reset();
    m_folders.reset();
    m_disk.reset();
    m_parentWindow.reset();
    QDir::setCurrent(m_workingFolder);
    m_folder.reset();
}

std::optional<QString> FileDialogTest::run(Mode mode, const QString &fileName, const Answer &given, Seen &seen)
{
    // A message box raised by the accept button holds up that click until it is closed. This
    // watcher notes its text and closes it, so that the dialog's own callback can go on. Both
    // watchers have to exist before the dialog is shown.
    WindowWatcher question([] { return WindowWatcher::activeWindow<QMessageBox>(); }, [&seen](QWidget *box) {
        seen.questions << static_cast<QMessageBox *>(box)->text();
        box->close();
    });
    WindowWatcher dialog([] { return WindowWatcher::activeWindow(QStringLiteral("CMDialog1")); }, [&](QWidget *window) {
        auto *fileDialog = qobject_cast<FileChooser *>(window);
        // Some other window under that name is just closed, so run() still returns, and
        // `seen.shown` stays false.
        if (!fileDialog) {
            window->close();
            return;
        }
        look(fileDialog, seen);
        answer(fileDialog, given, seen);
    });
    // Started where the folder rule says, and the choice noted, as the Open and Save commands do.
    const DialogFolders::Start start = m_folders->startFor(fileName);
    const std::optional<QString> chosen =
        mode == Mode::Save ? m_dialog->showSave(start.folder, start.name) : m_dialog->showOpen(start.folder, start.name);
    // Only an accepted choice moves the last folder; a cancelled dialog leaves the memory as it
    // was.
    if (chosen)
        m_folders->noteChosen(*chosen);
    return chosen;
}

void FileDialogTest::showsAnHtmlDialog_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::newRow("Open") << Mode::Open << std::optional<QString>();
    QTest::newRow("Save") << Mode::Save << std::optional<QString>();
    // A name left in the box must not come back as a choice once Cancel is pressed.
    QTest::newRow("Open, name typed, then cancelled") << Mode::Open << std::optional<QString>("page.htm");
    QTest::newRow("Save, name typed, then cancelled") << Mode::Save << std::optional<QString>("page");
}

void FileDialogTest::showsAnHtmlDialog()
{
    QFETCH(Mode, mode);
    QFETCH(std::optional<QString>, typed);
    Seen seen;
    const std::optional<QString> chosen = run(mode, QString(), Answer {typed, false}, seen);

    QVERIFY(seen.shown);
    QVERIFY(!chosen);
    QCOMPARE(seen.parent, m_parent);
    QVERIFY(seen.modal);
    QVERIFY(seen.hasNameBox);
    QCOMPARE(seen.title, mode == Mode::Save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    QCOMPARE(seen.acceptButton, mode == Mode::Save ? QStringLiteral("Save") : QStringLiteral("Open"));
    // Exactly one file type, with no "all files" entry beside it.
    QCOMPARE(seen.fileTypes, QStringList {QStringLiteral("html Files (*.htm)")});
    QVERIFY(seen.questions.isEmpty());
}

void FileDialogTest::openAcceptsANameThatDoesNotExist()
{
    Seen seen;
    const std::optional<QString> chosen = run(Mode::Open, QString(), Answer {QStringLiteral("new page.htm")}, seen);
    QVERIFY(seen.shown);
    // An empty file name gives startFor() nothing to propose, so the box starts empty and the
    // dialog shows the home folder.
    QCOMPARE(seen.nameBox, QString());
    QCOMPARE(seen.folder, path(QStringLiteral("work")));
    QVERIFY(seen.closedByAccept);
    QCOMPARE(chosen, std::optional<QString>(path(QStringLiteral("work/new page.htm"))));
    // The dialog only hands back a path; accepting a new name creates no file.
    QVERIFY(!QFile::exists(*chosen));
}

void FileDialogTest::typedNameWithoutExtensionGetsHtm_data()
{
    QTest::addColumn<QString>("folder");  // the folder the Save dialog shows
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "work" << "page" << "page.htm";
    QTest::newRow("with spaces") << "work" << "my page" << "my page.htm";
    QTest::newRow(".htm") << "work" << "page.htm" << "page.htm";
    // An extension that was typed is kept: "Untitled.txt" does not become "Untitled.txt.htm".
    QTest::newRow("another extension") << "work" << "Untitled.txt" << "Untitled.txt";
    // The name's own dot counts, not one in the folder's.
    QTest::newRow("in a folder with a dot") << "my.site" << "page" << "page.htm";
}

void FileDialogTest::typedNameWithoutExtensionGetsHtm()
{
    QFETCH(QString, folder);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QVERIFY(QDir().mkpath(path(folder)));
    Seen seen;
    // The path given serves to pick the start folder; its "Untitled.txt" is cleared from the box
    // before `typed` goes in.
    const std::optional<QString> chosen = run(Mode::Save, path(folder + QStringLiteral("/Untitled.txt")), Answer {typed}, seen);
    QCOMPARE(seen.folder, path(folder));
    QVERIFY(seen.closedByAccept);
    QCOMPARE(chosen, std::optional<QString>(path(folder + QLatin1Char('/') + expected)));
}

void FileDialogTest::openTakesATypedNameThatIsThereAsTyped_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QStringList>("there");  // files in "work", the folder the dialog shows
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("a file without extension") << Mode::Open << QStringList {"README"} << "README" << "work/README";
    QTest::newRow("its full path") << Mode::Open << QStringList {"README"} << "FULL/work/README" << "work/README";
    QTest::newRow("the .htm of a name not there") << Mode::Open << QStringList {"page.htm"} << "page" << "work/page.htm";
    // Open prefers the exact name: with both "page" and "page.htm" there, "page" is taken as it
    // stands, and .htm is tried only when the typed name is not there.
    QTest::newRow("both there: as typed") << Mode::Open << QStringList {"page", "page.htm"} << "page" << "work/page";
    QTest::newRow("neither there") << Mode::Open << QStringList() << "page" << "work/page.htm";
    QTest::newRow("another extension") << Mode::Open << QStringList {"notes.txt"} << "notes.txt" << "work/notes.txt";
    // "/dev/null" exists but is not an ordinary file, so it does not count as there and gains .htm
    // like a missing name. The expected path is absolute and lies outside the test's tree.
    QTest::newRow("a device is no page") << Mode::Open << QStringList() << "/dev/null" << "/dev/null.htm";
    // Save ignores what is on the disk: "README" exists, yet the result is "README.htm", where
    // Open returns "README".
    QTest::newRow("Save adds .htm to a name there") << Mode::Save << QStringList {"README"} << "README" << "work/README.htm";
    QTest::newRow("Save adds .htm to a name not there") << Mode::Save << QStringList() << "page" << "work/page.htm";
}

void FileDialogTest::openTakesATypedNameThatIsThereAsTyped()
{
    QFETCH(Mode, mode);
    QFETCH(QStringList, there);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    // The rows give bare names, while makeFiles() wants paths from the top of the tree.
    for (QString &name : there)
        name.prepend(QStringLiteral("work/"));
    QVERIFY(makeFiles(there));
    typed.replace(QStringLiteral("FULL/"), m_folder->path() + QLatin1Char('/'));
    Seen seen;
    const std::optional<QString> answer = run(mode, QString(), Answer {typed}, seen);
    QCOMPARE(seen.folder, path(QStringLiteral("work")));
    QVERIFY(seen.closedByAccept);
    // An absolute expectation such as "/dev/null.htm" stands for itself; the others are placed in
    // the test's folder.
    QCOMPARE(answer, std::optional<QString>(QDir::isAbsolutePath(chosen) ? chosen : path(chosen)));
}

void FileDialogTest::saveOpensInTheFolderOfTheGivenPath()
{
    const QString given = path(QStringLiteral("other/Page One.htm"));
    Seen seen;
    // An empty Answer leaves the proposed name in the box and presses Save, so the given path has
    // to come back unchanged.
    const std::optional<QString> chosen = run(Mode::Save, given, Answer {}, seen);
    QCOMPARE(seen.folder, path(QStringLiteral("other")));
    QCOMPARE(seen.nameBox, QStringLiteral("Page One.htm"));
    QVERIFY(seen.closedByAccept);
    QCOMPARE(chosen, std::optional<QString>(given));
}

void FileDialogTest::saveWithABareNameOpensInTheLastFolder_data()
{
    QTest::addColumn<std::optional<Mode>>("earlier");
    QTest::addColumn<bool>("earlierAccepted");
    QTest::addColumn<QString>("expectedFolder");
    // With no earlier dialog its accepted flag is not looked at, and the folder is the home
    // folder.
    QTest::newRow("first dialog of the run") << std::optional<Mode>() << false << "work";
    QTest::newRow("after a save elsewhere") << std::optional<Mode>(Mode::Save) << true << "other";
    QTest::newRow("after an open elsewhere") << std::optional<Mode>(Mode::Open) << true << "other";
    // This dialog showed "other" but was cancelled, so the next one is back in "work": being shown
    // a folder is not enough to make it the last one.
    QTest::newRow("after a save cancelled elsewhere") << std::optional<Mode>(Mode::Save) << false << "work";
}

void FileDialogTest::saveWithABareNameOpensInTheLastFolder()
{
    QFETCH(std::optional<Mode>, earlier);
    QFETCH(bool, earlierAccepted);
    QFETCH(QString, expectedFolder);
    if (earlier) {
        // The earlier dialog is left in the other folder: shown there, or sent there by a typed path.
        const QString elsewhere = path(QStringLiteral("other/earlier.htm"));
        Seen first;
        const std::optional<QString> chosen = *earlier == Mode::Save
                                                  ? run(Mode::Save, elsewhere, Answer {std::nullopt, earlierAccepted}, first)
                                                  : run(Mode::Open, QString(), Answer {elsewhere, earlierAccepted}, first);
        // Makes sure the earlier dialog ended as the row says before the second one is judged by
        // it.
        QCOMPARE(chosen, earlierAccepted ? std::optional<QString>(elsewhere) : std::nullopt);
    }

    Seen seen;
    // The name carries no folder, so the folder comes from the memory alone.
    const std::optional<QString> chosen = run(Mode::Save, QStringLiteral("Untitled.txt"), Answer {}, seen);
    QCOMPARE(seen.folder, path(expectedFolder));
    QCOMPARE(seen.nameBox, QStringLiteral("Untitled.txt"));
    QCOMPARE(chosen, std::optional<QString>(path(expectedFolder + QStringLiteral("/Untitled.txt"))));
}

void FileDialogTest::pathInAFolderThatIsGoneOpensInTheLastFolder()
{
    Seen first;
    const QString elsewhere = path(QStringLiteral("other/earlier.htm"));
    // Makes "other" the last folder. Without this step the fallback below would be the home
    // folder, and the two rules could not be told apart.
    QCOMPARE(run(Mode::Save, elsewhere, Answer {}, first), std::optional<QString>(elsewhere));

    Seen seen;
    // "gone" is never created. The folder part of the path is given up, but its file name is still
    // proposed.
    run(Mode::Save, path(QStringLiteral("gone/Page.htm")), Answer {std::nullopt, false}, seen);
    QCOMPARE(seen.folder, path(QStringLiteral("other")));
    QCOMPARE(seen.nameBox, QStringLiteral("Page.htm"));
}

void FileDialogTest::saveReplacesAnExistingFileWithoutAsking_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<std::optional<QString>>("typed");
    // "GIVEN" stands for the existing file's full path, which is known only once the temporary
    // folder has been made.
    QTest::newRow("given path") << "GIVEN" << std::optional<QString>();
    QTest::newRow("typed name") << "Untitled.txt" << std::optional<QString>("old.htm");
    // "old" becomes "old.htm" first and only then meets the existing file, so this covers a clash
    // that the typed text does not show.
    QTest::newRow("typed without extension") << "Untitled.txt" << std::optional<QString>("old");
}

void FileDialogTest::saveReplacesAnExistingFileWithoutAsking()
{
    QFETCH(QString, fileName);
    QFETCH(std::optional<QString>, typed);
    const QString existing = path(QStringLiteral("work/old.htm"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("<HTML>\r\n") > 0);
    file.close();

    Seen seen;
    const std::optional<QString> chosen =
        run(Mode::Save, fileName == QLatin1StringView("GIVEN") ? existing : fileName, Answer {typed}, seen);
    // run() collects the text of any message box here, so an overwrite question would appear in
    // the failure output.
    QCOMPARE(seen.questions, QStringList());
    QVERIFY(seen.closedByAccept);
    QCOMPARE(chosen, std::optional<QString>(existing));
}

void FileDialogTest::qtsFileDialogStateIsNeitherReadNorWritten()
{
    // Where Qt keeps its own file dialog's history, last folder and sidebar, and where the recent files are.
    const QString qtsOwn = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    // Both settings paths are noted before any dialog runs and compared at the end, because a
    // change to where QSettings keeps its files would affect the whole program.
    const QString recentStore = QSettings(QStringLiteral("Nimbrel"), QStringLiteral("Nimbrel")).fileName();
    // With the file gone beforehand, finding it after the dialog would mean that the dialog had
    // written it.
    QFile::remove(qtsOwn);
    Seen seen;
    run(Mode::Open, QString(), Answer {std::nullopt, false}, seen);
    QVERIFY(seen.shown);
    QVERIFY(!QFile::exists(qtsOwn));

    // Another Qt program's state is not taken up, nor written over.
    const QString planted = QUrl::fromLocalFile(path(QStringLiteral("other"))).toString();
    // Every planted entry points at "other", while the dialog is expected in "work"; a dialog that
    // read this state would give itself away by its folder.
    const QByteArray others = "[FileDialog]\nsidebarWidth=90\nshortcuts=" + planted.toUtf8() + "\nhistory=" + planted.toUtf8()
        + "\nlastVisited=" + planted.toUtf8() + "\n";
    {
        // The inner block closes the file, so its contents are on the disk before the dialog
        // starts.
        QFile file(qtsOwn);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(others), others.size());
    }
    // Cleared so that values from the first dialog cannot satisfy the checks on the second.
    seen = Seen();
    run(Mode::Save, QString(), Answer {QStringLiteral("page")}, seen);
    QVERIFY(seen.closedByAccept);
    QCOMPARE(seen.folder, path(QStringLiteral("work")));
    QFile file(qtsOwn);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte the same: even a rewrite with equal values in another order would fail.
    QCOMPARE(file.readAll(), others);
    QVERIFY(file.remove());
    // Qt's settings are where they were after the dialog, so the recent files stay in their place.
    QCOMPARE(QSettings(QStringLiteral("Nimbrel"), QStringLiteral("Nimbrel")).fileName(), recentStore);
    QCOMPARE(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName(), qtsOwn);
}

void FileDialogTest::typedNamesAreTakenFromTheShownFolder_data()
{
    // Typed into the Save dialog, which shows "work"; a second name if the first leaves it open.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("thenTyped");
    QTest::addColumn<QString>("folderBetween");
    QTest::addColumn<QStringList>("listedBetween");
    QTest::addColumn<QString>("chosen");
    const std::optional<QString> none;
    // The extension goes on the last part of the path: "sub/page" gives "work/sub/page.htm".
    QTest::newRow("a name in a folder below") << "sub/page" << none << "" << QStringList() << "work/sub/page.htm";
    // The expected path has no ".." left in it, so the dialog has to return the cleaned path.
    QTest::newRow("a name in a folder beside") << "../other/page.htm" << none << "" << QStringList() << "other/page.htm";
    QTest::newRow("a full path") << "FULL/other/page" << none << "" << QStringList() << "other/page.htm";
    QTest::newRow("a name in the home folder") << "~/page.htm" << none << "" << QStringList() << "home/page.htm";
    // Accepting a folder's name keeps the dialog open and moves it there, so "page" is then taken
    // from "work/sub" and not from "work".
    QTest::newRow("a folder's name enters it")
        << "sub" << std::optional<QString>("page") << "work/sub" << QStringList {"inner.htm"} << "work/sub/page.htm";
    // An empty list in this column means that the listing is not compared.
    QTest::newRow("a folder's full path enters it") << "FULL/other" << std::optional<QString>("page.htm") << "other"
                                                    << QStringList() << "other/page.htm";
    // The wildcard takes the place of the *.htm type: "notes.txt" appears and "page.htm" goes,
    // while the folder "sub" is still listed, ahead of the files.
    QTest::newRow("a wildcard lists those names") << "*.txt" << std::optional<QString>("notes.txt") << "work"
                                                  << QStringList {"sub", "notes.txt"} << "work/notes.txt";
    QTest::newRow("a ? stands for one character") << "note?.txt" << std::optional<QString>("notes.txt") << "work"
                                                  << QStringList {"sub", "notes.txt"} << "work/notes.txt";
    QTest::newRow("wildcards apart list the names of each") << "*.txt *.htm" << std::optional<QString>("notes.txt") << "work"
                                                            << QStringList {"sub", "notes.txt", "page.htm"} << "work/notes.txt";
}

void FileDialogTest::typedNamesAreTakenFromTheShownFolder()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, thenTyped);
    QFETCH(QString, folderBetween);
    QFETCH(QStringList, listedBetween);
    QFETCH(QString, chosen);
    QVERIFY(QDir().mkpath(path(QStringLiteral("work/sub"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
    QVERIFY(makeFiles({"work/sub/inner.htm", "work/notes.txt", "work/page.htm"}));
    const QByteArray home = qgetenv("HOME");
    // HOME is changed only around run() and put back before the first check, because a failing
    // check returns at once and would leave it changed for later tests.
    qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    typed.replace(QStringLiteral("FULL/"), m_folder->path() + QLatin1Char('/'));
    Seen seen;
    const std::optional<QString> answer = run(Mode::Save, QString(), Answer {typed, true, thenTyped}, seen);
    qputenv("HOME", home);

    QVERIFY(seen.closedByAccept);
    QCOMPARE(answer, std::optional<QString>(path(chosen)));
    // Rows with a single name expect no folder here, as answer() fills it only when a second name
    // is typed.
    QCOMPARE(seen.folderBetween, folderBetween.isEmpty() ? QString() : path(folderBetween));
    if (thenTyped) {
        // A folder entered shows an empty name box; a wildcard stays there until a name is typed.
        QCOMPARE(seen.nameBoxBetween, typed.contains(QRegularExpression(QStringLiteral("[*?]"))) ? typed : QString());
        if (!listedBetween.isEmpty())
            QCOMPARE(seen.listedBetween, listedBetween);
    }
}

void FileDialogTest::theListingAndTheNameBoxFollowEachOther()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("work/sub"))));
    QVERIFY(makeFiles({"work/Page-10.htm", "work/page-9.htm", "work/sub/inner.htm"}));
    // The form is folder|current entry|name box, so "work|sub|" means the folder "work", "sub"
    // current and an empty box.
    QStringList steps;  // what each step showed: the folder, the listing's current entry, the name box
    WindowWatcher dialog([] { return WindowWatcher::activeWindow(QStringLiteral("CMDialog1")); }, [&](QWidget *window) {
        auto *chooser = qobject_cast<FileChooser *>(window);
        auto *view = chooser ? chooser->findChild<QTreeView *>() : nullptr;
        auto *lookIn = chooser ? chooser->findChild<QComboBox *>(QStringLiteral("lookInCombo")) : nullptr;
        if (!view || !lookIn) {
            window->close();
            return;
        }
        // Waits for the listing each time, since a folder just entered has no rows to read until
        // its listing is in.
        const auto note = [&] {
            listed(chooser);
            steps << QDir(m_folder->path()).relativeFilePath(chooser->folder()) + QLatin1Char('|')
                    + view->currentIndex().data().toString() + QLatin1Char('|') + nameBox(chooser)->text();
        };
        [&] {
            note();
            // With no name, the accept button enters the folder picked.
            view->setFocus();
            // Folders are listed before files, so Home lands on "sub".
            QTest::keyClick(view, Qt::Key_Home);
            note();
            button(chooser, QDialogButtonBox::Open)->click();
            note();
            // Backspace in the listing goes up a folder. The step is noted as "work||": "sub" does
            // not become current again.
            QTest::keyClick(view, Qt::Key_Backspace);
            note();
            QTest::keyClicks(nameBox(chooser), QStringLiteral("PAGE-1"));
            note();
            // "pa" fits both pages; "page-9.htm" becomes current because 9 comes before 10 in
            // natural order. The box keeps the typed text.
            nameBox(chooser)->clear();
            QTest::keyClicks(nameBox(chooser), QStringLiteral("pa"));
            note();
            view->setFocus();
            // From "page-9.htm" down to "Page-10.htm": moving to a file by key writes its name
            // into the box, in the file's own spelling.
            QTest::keyClick(view, Qt::Key_Down);
            note();
            QTest::keyClick(view, Qt::Key_Home);
            note();
            QTest::keyClick(view, Qt::Key_Return);
            note();
            // The key moves the folder box to its next entry, which here is the folder above,
            // "work". The box still holds "Page-10.htm", so that file becomes current again.
            QTest::keyClick(lookIn, Qt::Key_Down);
            note();
            doubleClick(chooser, view, QStringLiteral("sub"));
            note();
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Backspace);
            note();
            // A double click on a file accepts the dialog, so there is no step to note after it;
            // the choice is checked by the returned path.
            doubleClick(chooser, view, QStringLiteral("page-9.htm"));
        }();
        // Whatever a step missed, the dialog does not stay open.
        if (window->isVisible())
            window->close();
    });
    Seen seen;
    const std::optional<QString> chosen = m_dialog->showOpen(path(QStringLiteral("work")), QString());
    QCOMPARE(steps, (QStringList {"work||", "work|sub|", "work/sub||", "work||",
                                  // The first name that starts as typed, letter case aside, in natural order.
                                  "work|Page-10.htm|PAGE-1", "work|page-9.htm|pa",
                                  "work|Page-10.htm|Page-10.htm",
                                  // A folder picked leaves the name box alone; Return enters it.
                                  "work|sub|Page-10.htm", "work/sub||Page-10.htm",
                                  // The folder box goes up, a double click enters, Backspace goes up; the
                                  // name in the box shows picked wherever it is listed.
                                  "work|Page-10.htm|Page-10.htm", "work/sub||Page-10.htm", "work|Page-10.htm|Page-10.htm"}));
    QCOMPARE(chosen, std::optional<QString>(path(QStringLiteral("work/page-9.htm"))));
}

void FileDialogTest::thePointerIsBusyUntilTheListingArrives()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("work/big"))));
    QStringList pages;
    // Enough files that the listing is still under way when the accept button's click returns.
    for (int i = 0; i < 2000; ++i)
        pages << QStringLiteral("work/big/page-%1.htm").arg(i);
    QVERIFY(makeFiles(pages));
    // Both flags start at the value that fails, so a callback that never reaches the dialog cannot
    // pass the test.
    bool busyWhileListing = false;
    bool busyAfter = true;
    qsizetype rows = 0;
    WindowWatcher dialog([] { return WindowWatcher::activeWindow(QStringLiteral("CMDialog1")); }, [&](QWidget *window) {
        auto *chooser = qobject_cast<FileChooser *>(window);
        auto *view = chooser ? chooser->findChild<QTreeView *>() : nullptr;
        if (view) {
            // The start folder's listing is finished first, so a busy pointer afterwards can only
            // come from the big folder.
            listed(chooser);
            // The big folder's path typed: its listing has not arrived when the button has done.
            typeAndPress(chooser, path(QStringLiteral("work/big")), true);
            // Read straight after the click, with no event loop run in between, so results that
            // are on their way cannot be taken in yet.
            busyWhileListing = chooser->listing().isListing() && view->viewport()->cursor().shape() == Qt::BusyCursor;
            rows = listed(chooser).size();
            // The attribute is set while a widget has a cursor of its own. Finding it cleared
            // shows that the busy cursor was taken off, not replaced by another one.
            busyAfter = view->viewport()->testAttribute(Qt::WA_SetCursor);
        }
        window->close();
    });
    m_dialog->showOpen(path(QStringLiteral("work")), QString());
    QVERIFY(busyWhileListing);
    // Also catches a wait that timed out, since listed() would then return its single marker
    // entry.
    QCOMPARE(rows, 2000);
    QVERIFY(!busyAfter);
}

void FileDialogTest::leavingAFolderWhileItIsListedStopsItsListing_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::newRow("up a folder") << Leave::Up;
    QTest::newRow("to another folder") << Leave::Typed;
    QTest::newRow("cancelled") << Leave::Cancel;
}

void FileDialogTest::leavingAFolderWhileItIsListedStopsItsListing()
{
    QFETCH(Leave, leave);
    // Large enough that reading to the end stands out clearly: the check at the end allows a tenth
    // of it, 3000 entries, after the leave.
    const int files = 30000;
    QVERIFY(QDir().mkpath(path(QStringLiteral("work/big"))));
    QStringList pages;
    for (int i = 0; i < files; ++i)
        pages << QStringLiteral("work/big/page-%1.htm").arg(i);
    QVERIFY(makeFiles(pages));
    // Both counts start equal, so if the dialog was never reached the "greater than" check below
    // fails.
    qint64 readBefore = -1;
    qint64 readAtLeave = -1;
    bool listingAtLeave = false;
    WindowWatcher dialog([] { return WindowWatcher::activeWindow(QStringLiteral("CMDialog1")); }, [&](QWidget *window) {
        auto *chooser = qobject_cast<FileChooser *>(window);
        if (chooser && parentButton(chooser)) {
            listed(chooser);
            // The count is asked of the class and not of one listing, so it can still be read when
            // the dialog has gone. It also includes entries read earlier, which is why only
            // differences are compared.
            readBefore = FolderListing::entriesRead();
            typeAndPress(chooser, path(QStringLiteral("work/big")), true);
            // The other folder's name is in the box beforehand, so that each leave is one click.
            nameBox(chooser)->setText(path(QStringLiteral("other")));
            // Left as soon as the big folder's first entry is read, long before its last.
            QDeadlineTimer guard(10000);
            // No events are handled in this loop, so the dialog cannot take in results or finish
            // the listing meanwhile; the count grows from another thread, to which the loop
            // yields. The ten second guard keeps a listing that never starts from hanging the
            // test.
            while (FolderListing::entriesRead() == readBefore && !guard.hasExpired())
                QThread::yieldCurrentThread();
            // The leave has to come while the listing is still going, or the counts would say
            // nothing about stopping it.
            listingAtLeave = chooser->listing().isListing();
            readAtLeave = FolderListing::entriesRead();
            if (leave == Leave::Up)
                parentButton(chooser)->click();
            else
                button(chooser, leave == Leave::Typed ? QDialogButtonBox::Open : QDialogButtonBox::Cancel)->click();
            // After Up or a typed folder the dialog is still open; its new listing is awaited
            // before the window is closed. After Cancel there is nothing to wait for.
            if (chooser->isVisible())
                listed(chooser);
        }
        window->close();
    });
    m_dialog->showOpen(path(QStringLiteral("work")), QString());
    // The dialog has gone with its listing and what that had left to do: counted now, it is all done.
    QVERIFY(listingAtLeave);
    QCOMPARE_GT(readAtLeave, readBefore);
    // Besides what the folder entered holds (three folders, or none), the big folder's listing reads on
    // only while the program takes the click in; left to run, it would read the whole folder.
    QCOMPARE_LT(FolderListing::entriesRead() - readAtLeave, qint64(files / 10));
}

void FileDialogTest::theParentDirectoryButtonGoesUpBelowTheRoot_data()
{
    // In the test's folder; an absolute path stands for itself.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("folderAfter");
    // A click on a disabled button does nothing, so the folder stays "/".
    QTest::newRow("at the root") << "/" << false << "/";
    QTest::newRow("below the root") << "work" << true << ".";
}

void FileDialogTest::theParentDirectoryButtonGoesUpBelowTheRoot()
{
    QFETCH(QString, folder);
    QFETCH(bool, enabled);
    QFETCH(QString, folderAfter);
    // Cleaning matters for ".": it turns the tree's path plus "/." into the plain path that the
    // dialog reports.
    const auto place = [this](const QString &name) { return QDir::isAbsolutePath(name) ? name : QDir::cleanPath(path(name)); };
    // No value means that the button was never found, which fails the rows that expect false as
    // well as those that expect true.
    std::optional<bool> seenEnabled;
    QString seenAfter;
    WindowWatcher dialog([] { return WindowWatcher::activeWindow(QStringLiteral("CMDialog1")); }, [&](QWidget *window) {
        auto *chooser = qobject_cast<FileChooser *>(window);
        if (QToolButton *up = chooser ? parentButton(chooser) : nullptr) {
            listed(chooser);
            seenEnabled = up->isEnabled();
            up->click();
            seenAfter = chooser->folder();
        }
        window->close();
    });
    m_dialog->showOpen(place(folder), QString());
    QCOMPARE(seenEnabled, std::optional<bool>(enabled));
    QCOMPARE(seenAfter, place(folderAfter));
}

void FileDialogTest::aNewFolderIsMadeAndEntered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("warning");  // what follows the folder's path in a message, if one shows
    QTest::newRow("a new name") << "drafts" << true << "";
    QTest::newRow("a name in a folder below") << "sub/drafts" << true << "";
    // "sub" is made by the test itself, so this name is taken before the dialog tries it.
    QTest::newRow("the name of a folder there") << "sub" << false << " already exists.";
    // Only the last folder of a typed path is made: "sub/drafts" works because "sub" is there,
    // while "gone/drafts" fails because "gone" is not.
    QTest::newRow("in a folder that is not there") << "gone/drafts" << false << " could not be made.";
}

void FileDialogTest::aNewFolderIsMadeAndEntered()
{
    QFETCH(QString, name);
    QFETCH(bool, made);
    QFETCH(QString, warning);
    QVERIFY(QDir().mkpath(path(QStringLiteral("work/sub"))));
    QStringList questions;
    // Three windows can be stacked here: the chooser, the box asking for a name, and a message if
    // the folder cannot be made. Each has a watcher of its own, and an upper window has to close
    // before the callback below it goes on.
    WindowWatcher question([] { return WindowWatcher::activeWindow<QMessageBox>(); }, [&questions](QWidget *box) {
        questions << static_cast<QMessageBox *>(box)->text();
        box->close();
    });
    WindowWatcher input([] { return WindowWatcher::activeWindow<QInputDialog>(); }, [&name](QWidget *window) {
        if (auto *box = window->findChild<QLineEdit *>()) {
            // Selects whatever the box proposes, so that the typed name replaces it.
            box->selectAll();
            QTest::keyClicks(box, name);
            QTest::keyClick(box, Qt::Key_Return);
        }
        // Return normally closes the box; should it stay open, it is closed here so the chooser
        // gets control back.
        if (window->isVisible())
            window->close();
    });
    QString folderAfter;
    WindowWatcher dialog([] { return WindowWatcher::activeWindow(QStringLiteral("CMDialog1")); }, [&](QWidget *window) {
        if (auto *chooser = qobject_cast<FileChooser *>(window)) {
            listed(chooser);
            if (auto *button = chooser->findChild<QToolButton *>(QStringLiteral("newFolderButton")))
                button->click();
            // Read after the click has returned, when the name box and any message are done with.
            folderAfter = chooser->folder();
        }
        window->close();
    });
    m_dialog->showSave(path(QStringLiteral("work")), QString());
    // A folder that was made is entered at once; after a failure the dialog stays in "work".
    QCOMPARE(folderAfter, made ? path(QStringLiteral("work/") + name) : path(QStringLiteral("work")));
    // Not the same as `made`: "sub" was not made by the dialog but is a folder all the same, so
    // only "gone/drafts" may be missing.
    QCOMPARE(QFileInfo(path(QStringLiteral("work/") + name)).isDir(), name != QLatin1String("gone/drafts"));
    QCOMPARE(questions.size(), warning.isEmpty() ? 0 : 1);
    // Compared from the folder's path onwards, so the wording in front of it is left open, while
    // the path and what follows must match exactly.
    if (!warning.isEmpty())
        QCOMPARE(questions[0].mid(questions[0].indexOf(path(QStringLiteral("work/") + name))),
                 path(QStringLiteral("work/") + name) + warning);
}

QTEST_MAIN(FileDialogTest)
#include "tst_filedialog.moc"
