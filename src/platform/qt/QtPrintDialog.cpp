#include "QtPrintDialog.h"

#include "QtPrinter.h"

#include <QEvent>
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

} // namespace

QtPrintDialog::QtPrintDialog(QtPrinter &printer, QWidget *&parent) : m_printer(printer), m_parent(parent) {}

bool QtPrintDialog::showPrinter()
{
    QPrintDialog dialog(&m_printer.qprinter(), m_parent);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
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
