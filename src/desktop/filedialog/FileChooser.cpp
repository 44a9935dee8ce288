/*
 * Ties the listing, its view, the name box and the places together and turns what the user types
 * or picks into one path. Each change of folder goes through setFolder, which updates the folder
 * box, the buttons and the listing together. Typing moves the selection in the listing, and moving
 * the selection fills the name box; m_showingSelected keeps the first from setting off the second.
 * Return, the default button and a file activated in the listing all end in accept, which either
 * stays in the dialog with another listing or stores the path and closes.
 */
#include "FileChooser.h"

#include "ChoiceBox.h"
#include "DialogSpeech.h"
#include "FileListMenu.h"
#include "FileListView.h"
#include "FolderListing.h"
#include "ListingNotice.h"
#include "NameCompletion.h"
#include "NewFolderQuestion.h"
#include "PlacesPanel.h"

#include "core/commands/ObjectNames.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace {

// The words of Qt's own file dialog, so the dialog reads as before in every language Qt speaks.
QString qtWords(const char *text)
{
    return QCoreApplication::translate("QFileDialog", text);
}

// A typed name that asks for a listing of other names rather than for a file.
bool isWildcard(const QString &typed)
{
    // A star or question mark in a name with a slash does not count: such a name is taken as a
    // path.
    return !typed.contains(QLatin1Char('/')) && (typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?')));
}

} // namespace

// The patterns are copied from m_type, since the argument has been moved from by then. This relies
// on m_type being declared before m_patterns.
FileChooser::FileChooser(QWidget *parent, Mode mode, FileType type)
    : QDialog(parent), m_mode(mode), m_type(std::move(type)), m_patterns(m_type.patterns)
{
    build();
}

FileChooser::~FileChooser() = default;

// The order matters: the view, the places and the completion are given parts made before them,
// connectParts needs them all, and DialogSpeech needs the button box that layOut makes. No folder
// is listed here; that waits for setFolder.
void FileChooser::build()
{
    setWindowTitle(m_mode == Mode::Save ? qtWords("Save As") : qtWords("Open"));
    setModal(true);
    setSizeGripEnabled(true);
    m_listing = new FolderListing(this);
    m_lookIn = new ChoiceBox(this);
    m_lookIn->setObjectName(ObjectNames::lookInCombo);
    m_lookIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The width comes from a fixed count of characters and not from the items, so a deep path does
    // not widen the dialog.
    m_lookIn->setMinimumContentsLength(24);
    m_lookIn->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_places = new PlacesPanel(*this, *m_lookIn);
    m_up = toolButton(QStyle::SP_FileDialogToParent, qtWords("Parent Directory"));
    m_newFolder = toolButton(QStyle::SP_FileDialogNewFolder, qtWords("Create New Folder"));
    m_newFolder->setObjectName(ObjectNames::newFolderButton);
    buildView();
    m_nameBox = new QLineEdit(this);
    m_nameBox->setObjectName(ObjectNames::fileNameEdit);
    m_types = new ChoiceBox(this);
    m_types->setObjectName(ObjectNames::fileTypeCombo);
    m_types->addItem(m_type.caption);
    m_completion = new NameCompletion(m_nameBox, *m_listing, m_type.patterns, this);
    m_menu = new FileListMenu(m_view, this);
    layOut();
    connectParts();
    DialogSpeech::describe(*this);
    m_nameBox->setFocus();
}

QToolButton *FileChooser::toolButton(QStyle::StandardPixmap picture, const QString &words)
{
    auto *button = new QToolButton(this);
    button->setIcon(style()->standardIcon(picture, nullptr, this));
    button->setToolTip(words);
    // DialogSpeech finds the button by this name, so it must stay the same translated text as
    // there.
    button->setAccessibleName(words);
    button->setAutoRaise(true);
    return button;
}

void FileChooser::buildView()
{
    m_view = new FileListView(this);
    m_view->setObjectName(ObjectNames::treeView);
    m_view->setModel(m_listing);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    // Told so, the view never measures the rows of a folder of thousands one by one.
    m_view->setUniformRowHeights(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTextElideMode(Qt::ElideMiddle);
    // Turning sorting on sorts at once by whatever the header's indicator says; the next call
    // settles it on the name, ascending.
    m_view->setSortingEnabled(true);
    m_view->sortByColumn(FolderListing::Name, Qt::AscendingOrder);
    m_view->setAccessibleName(qtWords("Files"));
    new ListingNotice(m_view, m_listing);
    // The other columns as wide as what they usually hold, measured once rather than row by row.
    QHeaderView *header = m_view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(FolderListing::Name, QHeaderView::Stretch);
    // The widths are worked out from sample texts in the view's own font, with the width of two Ms
    // to spare. 999,000 bytes reads as about 975.59 KiB, close to the longest a size gets, and the
    // sample date has two digits in day, month and hour.
    const QFontMetrics metrics = m_view->fontMetrics();
    const int margin = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
    const QLocale locale = QLocale::system();
    header->resizeSection(FolderListing::Size, metrics.horizontalAdvance(locale.formattedDataSize(999 * 1000)) + margin);
    header->resizeSection(FolderListing::Type, metrics.horizontalAdvance(QStringLiteral("HTML document")) + margin);
    header->resizeSection(FolderListing::Modified,
                          metrics.horizontalAdvance(locale.toString(QDateTime(QDate(2000, 12, 30), QTime(23, 59)), QLocale::ShortFormat))
                              + margin);
}

void FileChooser::layOut()
{
    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->setObjectName(ObjectNames::buttonBox);
    // As the default button it is pressed by Return in the name box, which leads to accept through
    // the box's accepted signal.
    buttons->addButton(m_mode == Mode::Save ? QDialogButtonBox::Save : QDialogButtonBox::Open)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &FileChooser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FileChooser::reject);
    // The buddy lets a label's Alt key move the focus: in English, Alt+N goes to the name box.
    const auto labelFor = [this](const char *words, QWidget *buddy) {
        auto *label = new QLabel(qtWords(words), this);
        label->setBuddy(buddy);
        return label;
    };
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_lookIn);
    m_places->addButtons(*folderRow);
    folderRow->addWidget(m_up);
    folderRow->addWidget(m_newFolder);
    auto *grid = new QGridLayout(this);
    grid->addWidget(labelFor("Look in:", m_lookIn), 0, 0);
    grid->addLayout(folderRow, 0, 1, 1, 2);
    grid->addWidget(m_places->besideList(m_view), 1, 0, 1, 3);
    grid->addWidget(labelFor("File &name:", m_nameBox), 2, 0);
    grid->addWidget(m_nameBox, 2, 1);
    grid->addWidget(labelFor("Files of type:", m_types), 3, 0);
    grid->addWidget(m_types, 3, 1);
    // The buttons span rows 2 and 3, beside both the name and the type.
    grid->addWidget(buttons, 2, 2, 2, 1);
    setTabOrder(m_nameBox, m_types);
    resize(640, 420);
}

void FileChooser::connectParts()
{
    connect(m_up, &QToolButton::clicked, this, &FileChooser::enterParent);
    connect(m_newFolder, &QToolButton::clicked, this, &FileChooser::createFolder);
    // activated comes only from the user's choice, not from clear or setCurrentIndex, so refilling
    // the box in showFolderIn does not lead back into setFolder. The items' texts are full paths.
    connect(m_lookIn, &QComboBox::activated, this, [this](int at) { setFolder(m_lookIn->itemText(at)); });
    connect(m_view, &QTreeView::activated, this, [this](const QModelIndex &index) { enterRow(index.row()); });
    // The selection model exists only once the view has its model, so this must follow buildView.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &FileChooser::takeSelectedName);
    // textEdited is sent for typing but not for setText, so a name put in from the listing starts
    // no new search.
    connect(m_nameBox, &QLineEdit::textEdited, this, &FileChooser::selectTyped);
    connect(m_completion, &NameCompletion::folderTaken, this, &FileChooser::setFolder);
    connect(m_completion, &NameCompletion::fileTaken, this, &FileChooser::selectTyped);
    connect(m_menu, &FileListMenu::newFolderWanted, this, &FileChooser::createFolder);
    connect(m_menu, &FileListMenu::hiddenShownChanged, this, &FileChooser::showHidden);
    // Rows can arrive after the name was typed. While no row is current the search is tried again;
    // once one is, later rows leave it alone.
    connect(m_listing, &FolderListing::rowsInserted, this, [this] {
        if (!m_view->currentIndex().isValid())
            selectTyped();
    });
    // Until a big folder's listing arrives the listing is empty: the pointer says it is on its way.
    connect(m_listing, &FolderListing::modelReset, this, [this] { m_view->viewport()->setCursor(Qt::BusyCursor); });
    connect(m_listing, &FolderListing::listed, this, [this] { m_view->viewport()->unsetCursor(); });
    // Return in the listing enters the folder or takes the file there, and is not the dialog's Return too.
    m_view->installEventFilter(this);
    // Backspace in the listing and Alt+Up anywhere go up a folder, as in the desktop's file managers.
    auto *backspace = new QShortcut(QKeySequence(Qt::Key_Backspace), m_view, nullptr, nullptr, Qt::WidgetShortcut);
    // The Backspace shortcut works only while the view itself has the focus; a wider context would
    // take the key from the name box, where it deletes.
    connect(backspace, &QShortcut::activated, this, &FileChooser::enterParent);
    auto *altUp = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    connect(altUp, &QShortcut::activated, this, &FileChooser::enterParent);
    // F5 reads the folder again; a folder that went away leaves the dialog in the nearest one left.
    auto *reread = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(reread, &QShortcut::activated, m_listing, &FolderListing::refresh);
    connect(m_listing, &FolderListing::folderGone, this, [this](const QString &, const QString &nearest) { setFolder(nearest); });
}

QString FileChooser::folder() const
{
    return m_listing->folder();
}

// The path is made absolute and clean first, since showFolderIn compares it with the root and cuts
// it up as text: "/home/ann/../bo" becomes "/home/bo". The patterns are left as they are, so a
// wildcard typed earlier still holds in the next folder.
void FileChooser::setFolder(const QString &folder)
{
    const QString shown = QDir::cleanPath(QDir(folder).absolutePath());
    showFolderIn(shown);
    m_listing->list(shown, m_patterns);
    // New Folder is not offered where no folder can be made.
    const bool folderPossible = NewFolderQuestion::possibleIn(shown);
    m_newFolder->setEnabled(folderPossible);
    m_menu->setNewFolderEnabled(folderPossible);
}

void FileChooser::showFolderIn(const QString &folder)
{
    // The folder and each folder above it, the nearest first.
    m_lookIn->clear();
    // For "/home/ann" this adds "/home/ann", "/home" and "/". The root is its own parent, which
    // ends the loop; the test for an empty path is a second way out.
    for (QString at = folder;;) {
        m_lookIn->addItem(m_listing->folderIcon(), at);
        const QString up = QFileInfo(at).path();
        if (up == at || at.isEmpty())
            break;
        at = up;
    }
    m_lookIn->setCurrentIndex(0);
    m_up->setEnabled(folder != QDir::rootPath());
    m_places->folderShown(folder);
}

void FileChooser::enterParent()
{
    const QString here = folder();
    // Needed although the button is disabled at the root: the two shortcuts come here without it.
    if (here == QDir::rootPath())
        return;
    setFolder(QFileInfo(here).path());
}

void FileChooser::enterRow(int row)
{
    if (row < 0)
        return;
    if (m_listing->isFolder(row)) {
        // In the root this gives "//usr", which setFolder cleans to "/usr".
        setFolder(folder() + QLatin1Char('/') + m_listing->fileName(row));
        return;
    }
    // The file goes through the name box and accept, so a row picked and a name typed are handled
    // by the same steps.
    m_nameBox->setText(m_listing->fileName(row));
    accept();
}

void FileChooser::createFolder()
{
    NewFolderQuestion question(this, qtWords("Create New Folder"), tr("Name of the new folder:"), qtWords("New Folder"));
    const bool given = question.exec() == QDialog::Accepted;
    const QString name = question.textValue();
    // Trimming serves only to refuse a name of nothing but spaces; the name is used as it was
    // typed.
    if (!given || name.trimmed().isEmpty())
        return;
    // The name may be a path too, read as in the name box. Only its last folder is made, so "a/b"
    // fails unless "a" exists.
    const QString path = resolved(name);
    if (QFileInfo::exists(path)) {
        QMessageBox::warning(this, qtWords("Create New Folder"), tr("%1 already exists.").arg(path));
        return;
    }
    if (!QDir().mkdir(path)) {
        QMessageBox::warning(this, qtWords("Create New Folder"), tr("The folder %1 could not be made.").arg(path));
        return;
    }
    setFolder(path);
}

void FileChooser::showHidden(bool shown)
{
    // The listing and the completion get the same setting, or the popup would offer names that the
    // listing hides, or the other way round.
    m_listing->setHiddenShown(shown);
    m_completion->setHiddenShown(shown);
    m_listing->list(folder(), m_patterns);
}

void FileChooser::offerPlaces(const QStringList &near)
{
    m_places->offer(near);
}

void FileChooser::setFileName(const QString &name)
{
    m_nameBox->setText(name);
    // setText sends no textEdited, so the search is started by hand.
    selectTyped();
}

void FileChooser::selectTyped()
{
    // The first entry whose name starts as typed shows selected; the name box keeps what was typed.
    const QString typed = m_nameBox->text();
    // Row -1 gives an invalid index, which clears the selection below. A name with a slash leads
    // out of this folder, so no row here can match it.
    const int row = typed.isEmpty() || typed.contains(QLatin1Char('/')) ? -1 : m_listing->rowStartingWith(typed);
    const QModelIndex index = m_listing->index(row, 0);
    // Moving the current row calls takeSelectedName at once. Without the flag, typing "re" would
    // select "report.htm" and put that whole name in the box while the user is still typing.
    m_showingSelected = true;
    if (index.isValid()) {
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(index);
    } else {
        // clear drops the current index as well as the selection, so Return enters no old row and
        // rowsInserted goes on searching.
        m_view->selectionModel()->clear();
    }
    m_showingSelected = false;
}

void FileChooser::takeSelectedName()
{
    // A file picked in the listing is the name to open or save; a folder picked is entered on Return.
    const int row = m_view->currentIndex().row();
    // With no current row the index is invalid and its row is -1; that test must come before
    // isFolder.
    if (m_showingSelected || row < 0 || m_listing->isFolder(row))
        return;
    m_nameBox->setText(m_listing->fileName(row));
}

// Turns typed text into a full, clean path. With "/home/ann" shown, "../x.htm" becomes
// "/home/x.htm"; "~/docs" keeps its slash after mid(1) and becomes the home folder plus "/docs". A
// name such as "~bo" is an ordinary relative one. Relative names start from the folder shown, not
// from the program's working directory.
QString FileChooser::resolved(const QString &typed) const
{
    QString path = typed;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (QDir::isRelativePath(path))
        path = folder() + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

bool FileChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_view->currentIndex().isValid()) {
            enterRow(m_view->currentIndex().row());
            // Stops the key here. Passed on, it could activate the row a second time or press the
            // default button. With no current row it is left to go its usual way.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Tries the readings of the typed text in turn: nothing, a wildcard, a folder, a file name. Only
// the last closes the dialog.
void FileChooser::accept()
{
    const QString typed = m_nameBox->text();
    if (typed.isEmpty()) {
        // With no name, the button enters the folder picked in the listing.
        if (m_listing->isFolder(m_view->currentIndex().row()))
            enterRow(m_view->currentIndex().row());
        return;
    }
    if (isWildcard(typed)) {
        // Several patterns may be given with spaces between them: "*.htm *.txt" lists both kinds.
        // They replace the type's own patterns for as long as the dialog lives.
        m_patterns = typed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        m_listing->list(folder(), m_patterns);
        return;
    }
    QString path = resolved(typed);
    if (QFileInfo(path).isDir()) {
        // Emptied so that the folder's name is not looked for again inside the folder just
        // entered.
        m_nameBox->clear();
        setFolder(path);
        return;
    }
    // The type's extension completes a name saved, and a name to open that is no file as typed;
    // devices, FIFOs and sockets are no pages, as the listing leaves them out.
    const bool openedAsTyped = m_mode == Mode::Open && QFileInfo(path).isFile();
    // With the suffix "htm", "page" becomes "page.htm" while "page.txt" stays. Only the last part
    // is looked at, so the dot in "site.d/page" does not count. When opening, an existing file
    // "README" is taken as it is.
    if (!openedAsTyped && !m_type.suffix.isEmpty() && !QFileInfo(path).fileName().contains(QLatin1Char('.')))
        path += QLatin1Char('.') + m_type.suffix;
    // Stored before the base class closes the dialog, because whoever is told of the closing may
    // read it at once.
    m_chosen = path;
    QDialog::accept();
}
