/*
 * Keeps a clickable list of places, a pair of history buttons and extra entries in a combo box in
 * step with the folder a dialog shows. A click or a button press only asks the dialog to change
 * folder; the panel's own state is brought up to date when folderShown() is called. That call
 * records the folder in the history, enables the buttons to match, marks the matching place and
 * adds the places to the combo box. Places are gathered once, by offer() or by the first
 * folderShown().
 */
#include "PlacesPanel.h"

#include "FileChooser.h"
#include "core/commands/ObjectNames.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>

namespace {

QStyle::StandardPixmap pictureOf(DialogPlaces::Place::Kind kind)
{
    switch (kind) {
    case DialogPlaces::Place::Kind::Home:
        return QStyle::SP_DirHomeIcon;
    case DialogPlaces::Place::Kind::Root:
        return QStyle::SP_ComputerIcon;
    case DialogPlaces::Place::Kind::Volume:
        return QStyle::SP_DriveHDIcon;
    default:
        return QStyle::SP_DirIcon;
    }
}

} // namespace

PlacesPanel::PlacesPanel(FileChooser &dialog, QComboBox &lookIn) : QObject(&dialog), m_dialog(dialog), m_lookIn(lookIn)
{
    m_list = new QListWidget(&dialog);
    m_list->setObjectName(ObjectNames::sidebar);
    m_list->setAccessibleName(QCoreApplication::translate("DialogPlaces", "Places"));
    m_list->setUniformItemSizes(true);
    // The style's pictures come in several sizes; every row shows the small one.
    const int small = dialog.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &dialog);
    m_list->setIconSize(QSize(small, small));
    m_list->setTextElideMode(Qt::ElideMiddle);
    connect(m_list, &QListWidget::itemClicked, this, &PlacesPanel::enter);
    connect(m_list, &QListWidget::itemActivated, this, &PlacesPanel::enter);
    m_back = button(ObjectNames::backButton, QStyle::SP_ArrowBack, "Back");
    m_forward = button(ObjectNames::forwardButton, QStyle::SP_ArrowForward, "Forward");
    connect(m_back, &QToolButton::clicked, this, [this] { go(m_history.back()); });
    connect(m_forward, &QToolButton::clicked, this, [this] { go(m_history.forward()); });
    auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), &dialog);
    // The shortcut goes through click(), which does nothing on a disabled button, so the keys obey
    // the same limits as the mouse.
    connect(back, &QShortcut::activated, m_back, &QToolButton::click);
    auto *forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), &dialog);
    connect(forward, &QShortcut::activated, m_forward, &QToolButton::click);
}

QToolButton *PlacesPanel::button(const char *name, int picture, const char *words)
{
    auto *button = new QToolButton(&m_dialog);
    button->setObjectName(QLatin1StringView(name));
    button->setIcon(m_dialog.style()->standardIcon(QStyle::StandardPixmap(picture), nullptr, &m_dialog));
    // Qt's own file dialog's words, in the user's language.
    const QString text = QCoreApplication::translate("QFileDialog", words);
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setAutoRaise(true);
    // Disabled until folderShown() finds somewhere to go in the history.
    button->setEnabled(false);
    return button;
}

void PlacesPanel::offer(const QStringList &near)
{
    // Set here so that folderShown() does not gather again and replace a list made with the
    // program's folders.
    m_offered = true;
    m_places = DialogPlaces::gather(near);
    m_list->clear();
    for (const DialogPlaces::Place &place : m_places) {
        auto *item = new QListWidgetItem(m_dialog.style()->standardIcon(pictureOf(place.kind), nullptr, m_list), place.name, m_list);
        item->setToolTip(place.path);
        // The row's text is the place's name, so the path travels in the item's data: enter()
        // opens it and folderShown() compares it.
        item->setData(Qt::UserRole, place.path);
    }
}

void PlacesPanel::addButtons(QBoxLayout &row)
{
    row.addWidget(m_back);
    row.addWidget(m_forward);
}

QWidget *PlacesPanel::besideList(QWidget *view)
{
    auto *splitter = new QSplitter(Qt::Horizontal, &m_dialog);
    splitter->setChildrenCollapsible(false);
    // The splitter becomes the parent of both widgets, and they are deleted with it.
    splitter->addWidget(m_list);
    splitter->addWidget(view);
    // Index 1 is the view: it takes the extra width when the dialog grows, and the places keep
    // theirs.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({m_list->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 10, 1000});
    return splitter;
}

void PlacesPanel::folderShown(const QString &folder)
{
    // A dialog the program names no folders for has the places all the same, read once.
    if (!m_offered)
        offer({});
    // Back and Forward move through the history first, so the folder they show is its current one.
    m_history.visit(folder);
    m_back->setEnabled(m_history.canGoBack());
    m_forward->setEnabled(m_history.canGoForward());
    // The place of the folder shown, if it is one, stands out in the list.
    const QSignalBlocker quiet(m_list);
    // Cleared first, so a folder that is not among the places leaves no row marked. The match
    // below is by exact path text.
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole).toString() == folder)
            m_list->setCurrentRow(row);
    }
    // The Look-in box lists the places after the folder and the folders above it.
    bool separated = false;
    for (const DialogPlaces::Place &place : m_places) {
        // Paths the box already has are skipped, so no place is listed twice. With /home/me, /home
        // and / in the box, the places /home/me, / and /media/disk add only /media/disk.
        if (m_lookIn.findText(place.path, Qt::MatchExactly) >= 0)
            continue;
        // The separator waits for the first path that is really added, so none is left dangling at
        // the end.
        if (!separated)
            m_lookIn.insertSeparator(m_lookIn.count());
        separated = true;
        m_lookIn.addItem(m_dialog.style()->standardIcon(pictureOf(place.kind), nullptr, &m_lookIn), place.path);
    }
}

void PlacesPanel::enter(const QListWidgetItem *item)
{
    if (item)
        m_dialog.setFolder(item->data(Qt::UserRole).toString());
}

void PlacesPanel::go(const QString &folder)
{
    // An empty path leaves the dialog where it is.
    if (!folder.isEmpty())
        m_dialog.setFolder(folder);
}
