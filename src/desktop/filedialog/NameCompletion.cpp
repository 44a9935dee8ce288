#include "NameCompletion.h"

#include "FolderListing.h"
#include "NameOrder.h"

#include <QAbstractProxyModel>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>


using Name = CompletionList::Name;

namespace {

bool isHidden(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

// Runs on the reading thread: the folders and the files of the dialog's patterns, in the order the
// listing shows them.
std::vector<Name> namesIn(const QString &folder, const QStringList &patterns, const std::atomic_bool &cancelled)
{
    std::vector<FolderListing::Entry> entries;
    QDirIterator found(folder, patterns, QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (!cancelled.load(std::memory_order_relaxed) && found.hasNext()) {
        found.next();
        FolderListing::Entry entry;
        entry.name = found.fileName();
        entry.folder = found.fileInfo().isDir();
        entries.push_back(std::move(entry));
    }
    NameOrder().sort(entries);
    std::vector<Name> names;
    names.reserve(entries.size());
    for (FolderListing::Entry &entry : entries)
        names.push_back({std::move(entry.name), entry.folder});
    return names;
}

bool isWildcard(const QString &typed)
{
    return typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?'));
}

} // namespace

NameCompletion::NameCompletion(QLineEdit *nameBox, FolderListing &listing, QStringList patterns, QObject *parent)
    : QObject(parent), m_box(nameBox), m_listing(listing), m_patterns(std::move(patterns))
{
    m_names = new CompletionList(listing.folderIcon(), this);
    m_completer = new QCompleter(m_names, this);
    // The list holds only names that start as typed: the completer shows it as it is.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(10);
    m_popup = new CompletionPopup;
    // Told so, a popup of 100,000 names never measures them one by one.
    m_popup->setUniformItemSizes(true);
    m_popup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_popup->setSelectionMode(QAbstractItemView::SingleSelection);
    m_completer->setPopup(m_popup);
    m_completer->setWidget(m_box);
    // After the completer's own filters, so these keys are ours before the completer sees them.
    m_box->installEventFilter(this);
    m_popup->installEventFilter(this);
    connect(m_box, &QLineEdit::textEdited, this, &NameCompletion::offer);
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this, [this](const QModelIndex &index) {
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model());
        take(proxy ? proxy->mapToSource(index).row() : index.row());
    });
    // Rows of the listing that change may be other names under the same row numbers.
    const auto rowsChanged = [this] { m_offeredListed = false; };
    connect(&m_listing, &FolderListing::modelReset, this, rowsChanged);
    connect(&m_listing, &FolderListing::rowsInserted, this, rowsChanged);
    connect(&m_listing, &FolderListing::rowsRemoved, this, rowsChanged);
    connect(&m_listing, &FolderListing::layoutChanged, this, rowsChanged);
    // The listing's rows arrive a slice at a time: what shows is offered from all of them.
    connect(&m_listing, &FolderListing::listed, this, [this] {
        if (m_popup->isVisible())
            offer();
    });
    m_reader.setMaxThreadCount(1);
}

NameCompletion::~NameCompletion()
{
    cancelReading();
    m_reader.waitForDone();
}

void NameCompletion::setHiddenShown(bool shown)
{
    m_hiddenShown = shown;
}

void NameCompletion::offer()
{
    // Names are offered to the user typing there, not for a name the dialog puts in the box.
    const QString typed = m_box->text();
    if (typed.isEmpty() || isWildcard(typed) || !m_box->hasFocus()) {
        show({});
        return;
    }
    const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        // A folder typed again later is read again, as it is then.
        m_readFolder.clear();
        offerListed(typed);
        return;
    }
    const QString folder = folderOf(typed.left(slash + 1));
    if (folder != m_readFolder) {
        show({});
        read(folder);
        return;
    }
    show(readStartingWith(typed.mid(slash + 1)));
}

void NameCompletion::offerListed(const QString &prefix)
{
    // In the listing's order, so the popup reads as the list does.
    const std::vector<int> &rows = m_listing.rowsStartingWith(prefix);
    if (m_popup->isVisible() && m_offeredListed && rows == m_offeredRows) {
        // The same names as a letter before: only the highlight goes, as show() would have it.
        m_popup->selectionModel()->clear();
        return;
    }
    std::vector<Name> names;
    names.reserve(rows.size());
    for (const int row : rows)
        names.push_back({m_listing.fileName(row), m_listing.isFolder(row)});
    m_offeredRows = rows;
    show(std::move(names));
    m_offeredListed = true;
}

std::vector<Name> NameCompletion::readStartingWith(const QString &prefix) const
{
    // A name the user starts with a dot asks for the hidden ones.
    const bool hidden = m_hiddenShown || isHidden(prefix);
    std::vector<Name> names;
    for (const Name &name : m_read) {
        if (name.name.startsWith(prefix, Qt::CaseInsensitive) && (hidden || !isHidden(name.name)))
            names.push_back(name);
    }
    return names;
}

void NameCompletion::show(std::vector<Name> names)
{
    m_offeredListed = false;
    const bool any = !names.empty();
    m_names->setNames(std::move(names));
    if (!any) {
        m_popup->hide();
        return;
    }
    m_popup->setQuiet(true);
    m_completer->complete();
    m_popup->setQuiet(false);
    // Nothing is highlighted until the user moves into the popup: Return keeps what was typed.
    m_popup->selectionModel()->clear();
}

QString NameCompletion::folderOf(const QString &typed) const
{
    QString path = typed;
    if (path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (QDir::isRelativePath(path))
        path = m_listing.folder() + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

void NameCompletion::cancelReading()
{
    if (m_readCancelled)
        *m_readCancelled = true;
    m_readCancelled.reset();
}

void NameCompletion::read(const QString &folder)
{
    cancelReading();
    m_readFolder = folder;
    m_read.clear();
    const int reading = ++m_reading;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_readCancelled = cancelled;
    m_reader.start([this, folder, cancelled, reading, patterns = m_patterns] {
        auto names = std::make_shared<std::vector<Name>>(namesIn(folder, patterns, *cancelled));
        if (*cancelled)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, names, reading] {
                if (reading != m_reading)
                    return;
                m_read = std::move(*names);
                offer();
            },
            Qt::QueuedConnection);
    });
}

bool NameCompletion::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_box || watched == m_popup))
        return takeKey(static_cast<QKeyEvent *>(event), watched == m_popup);
    if (watched == m_box && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        m_popup->hide();
    return QObject::eventFilter(watched, event);
}

bool NameCompletion::takeKey(QKeyEvent *key, bool toPopup)
{
    const bool shown = m_popup->isVisible();
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!shown && key->key() == Qt::Key_Down) {
            offer();
            if (!m_popup->isVisible())
                return false;
        } else if (!shown) {
            return false;
        }
        move(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Tab:
        if (!shown || !plain)
            return false;
        if (highlighted() < 0)
            move(1);
        else
            take(highlighted());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!shown)
            return false;
        if (highlighted() >= 0) {
            take(highlighted());
            return true;
        }
        // What was typed stands: the key goes on to the name box and from there to the dialog.
        m_popup->hide();
        if (!toPopup)
            return false;
        {
            QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(m_box, &again);
        }
        return true;
    case Qt::Key_Escape:
        if (!shown)
            return false;
        m_popup->hide();
        return true;
    default:
        return false;
    }
}

int NameCompletion::highlighted() const
{
    const QModelIndex current = m_popup->currentIndex();
    return current.isValid() && m_popup->selectionModel()->isSelected(current) ? current.row() : -1;
}

void NameCompletion::move(int step)
{
    // Past either end the highlight goes back to what was typed, as in a menu that wraps.
    const int rows = m_popup->model()->rowCount();
    const int from = highlighted();
    const int to = from < 0 ? (step > 0 ? 0 : rows - 1) : from + step;
    if (to < 0 || to >= rows) {
        m_popup->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_popup->model()->index(to, 0);
    m_popup->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_popup->scrollTo(index);
}

void NameCompletion::take(int row)
{
    if (row < 0 || row >= m_names->rowCount())
        return;
    const Name name = m_names->nameAt(row);
    const QString typed = m_box->text();
    const QString folderTyped = typed.left(typed.lastIndexOf(QLatin1Char('/')) + 1);
    m_popup->hide();
    if (name.folder && folderTyped.isEmpty()) {
        m_box->clear();
        emit folderTaken(m_listing.folder() + QLatin1Char('/') + name.name);
        return;
    }
    if (name.folder) {
        // A folder typed before a name goes on: its own names are offered next.
        m_box->setText(folderTyped + name.name + QLatin1Char('/'));
        offer();
        return;
    }
    m_box->setText(folderTyped + name.name);
    emit fileTaken();
}
