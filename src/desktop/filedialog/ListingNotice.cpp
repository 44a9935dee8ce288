/*
 * Lays a label over a list view's viewport, with up to two messages: that a folder went away, and
 * why the current one cannot be read. Signals of the listing rebuild the text, and with no message
 * the label hides. No layout manages it, so its geometry is worked out again when the text, the
 * rows or the viewport's size change.
 */
#include "ListingNotice.h"

#include "FolderListing.h"

#include "core/commands/ObjectNames.h"

#include <QAbstractItemView>
#include <QDir>
#include <QEvent>

ListingNotice::ListingNotice(QAbstractItemView *view, FolderListing *listing)
    : QLabel(view->viewport()), m_view(view), m_listing(listing)
{
    setObjectName(ObjectNames::listingNotice);
    setWordWrap(true);
    setMargin(fontMetrics().height() / 2);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    hide();
    view->viewport()->installEventFilter(this);
    connect(listing, &FolderListing::modelReset, this, [this] {
        // The words outlast a reset that shows the folder named as nearest; a reset to another
        // folder drops them.
        if (m_listing->folder() != m_goneShownIn)
            m_gone.clear();
        showWhatIsTrue();
    });
    connect(listing, &FolderListing::listed, this, &ListingNotice::showWhatIsTrue);
    connect(listing, &FolderListing::rowsInserted, this, &ListingNotice::place);
    connect(listing, &FolderListing::folderGone, this, [this](const QString &gone, const QString &nearest) {
        m_gone = tr("The folder %1 is no longer there.").arg(QDir::toNativeSeparators(gone));
        m_goneShownIn = nearest;
        showWhatIsTrue();
    });
}

void ListingNotice::showWhatIsTrue()
{
    QStringList words;
    if (!m_gone.isEmpty())
        words << m_gone;
    if (!m_listing->isListing() && !m_listing->unreadable().isEmpty())
        words << tr("This folder cannot be read: %1").arg(m_listing->unreadable());
    setText(words.join(QLatin1Char('\n')));
    setVisible(!words.isEmpty());
    place();
}

void ListingNotice::place()
{
    // Not isVisible(), which is false until the window itself shows: the label is placed before
    // that too.
    if (isHidden())
        return;
    // Over an empty list it fills the area; over rows it is a strip along the bottom.
    const QRect area = m_view->viewport()->rect();
    const bool empty = m_listing->rowCount() == 0;
    setAlignment(empty ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    setAutoFillBackground(!empty);
    const int height = empty ? area.height() : std::min(area.height(), heightForWidth(area.width()));
    // QRect::bottom() is top + height - 1: in an area 300 high, a strip of 40 starts at 299 + 1 -
    // 40 = 260.
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    raise();
}

bool ListingNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}
