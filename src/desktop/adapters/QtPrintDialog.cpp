#include "QtPrintDialog.h"

#include "core/commands/ObjectNames.h"
#include "PrintFileBrowse.h"
#include "desktop/filedialog/KindAndNameIconProvider.h"
#include "QtPrinter.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPrintDialog>

namespace {

// Qt's own dialog keeps its page-range choices usable whatever its options say, and sets them up
// again as it shows itself; with no page numbers they are hidden once it is on screen. The names
// are those of the widgets of Qt's print dialog.
class PageRangeHider : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *range = watched->findChild<QWidget *>(QStringLiteral("gbPrintRange"));
            if (range) {
                for (const char *name : {"printRange", "from", "label_3", "to", "pagesRadioButton", "pagesLineEdit",
                                         "printCurrentPage"}) {
                    if (QWidget *widget = range->findChild<QWidget *>(QLatin1StringView(name)))
                        widget->hide();
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Qt's print dialog completes the output file's name from a folder listing and browses for it with Qt's
// own file dialog; both would look into the files they list (typing /proc/ there froze the program).
// They list by kind and name only, as the program's file dialogs do.
class ListingByName : public QObject
{
public:
    void cover(QPrintDialog &dialog)
    {
        for (QFileSystemModel *model : dialog.findChildren<QFileSystemModel *>())
            model->setIconProvider(&m_icons);
        // The browse dialog is made when its button is pressed; it is caught as it shows, before its
        // listing arrives.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *browse = qobject_cast<QFileDialog *>(watched))
                browse->setIconProvider(&m_icons);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    KindAndNameIconProvider m_icons;
};

} // namespace

QtPrintDialog::QtPrintDialog(QtPrinter &printer) : m_printer(printer) {}

bool QtPrintDialog::showPrinter()
{
    // Declared first, so that it outlives the dialog's listing, which uses it and does not own it.
    ListingByName listing;
    // Print runs from the window the user is in, which every document window shares with the frame.
    QPrintDialog dialog(&m_printer.qprinter(), QApplication::activeWindow());
    dialog.setObjectName(ObjectNames::CommonDialog1);
    listing.cover(dialog);
    new PrintFileBrowse(dialog);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize
                                                       | QAbstractPrintDialog::PrintCollateCopies;
    const bool selection = m_flags & Selection;
    if (selection)
        options |= QAbstractPrintDialog::PrintSelection;
    if (!(m_flags & NoPageNumbers))
        options |= QAbstractPrintDialog::PrintPageRange;
    dialog.setOptions(options);
    dialog.setPrintRange(selection ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);
    PageRangeHider hider;
    if (m_flags & NoPageNumbers)
        dialog.installEventFilter(&hider);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_range = accepted && dialog.printRange() == QAbstractPrintDialog::Selection ? Range::Selection : Range::All;
    return accepted;
}
