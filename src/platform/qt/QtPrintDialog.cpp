#include "QtPrintDialog.h"

#include "QtPrinter.h"

#include <QPrintDialog>

namespace {

// Qt's own dialog keeps its page-range choices usable whatever its options say; with no page
// numbers they are hidden here. The widget names are those of Qt's print dialog form.
void hidePageRange(QPrintDialog &dialog)
{
    for (const char *name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit", "printCurrentPage"}) {
        if (QWidget *widget = dialog.findChild<QWidget *>(QLatin1StringView(name)))
            widget->hide();
    }
    for (QWidget *widget : dialog.findChildren<QWidget *>()) {
        if (widget->objectName().startsWith(QLatin1StringView("lbl")) && widget->objectName().contains(QLatin1StringView("Page")))
            widget->hide();
    }
}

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
    if (m_flags & NoPageNumbers)
        hidePageRange(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_range = accepted && dialog.printRange() == QAbstractPrintDialog::Selection ? Range::Selection : Range::All;
    return accepted;
}
