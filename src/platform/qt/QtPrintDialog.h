/*
 * Flags set beforehand shape the dialog that showPrinter() runs; chosenRange() then tells its
 * outcome.
 */
#pragma once

#include "platform/PrintDialog.h"

class QtPrinter;
class QWidget;

// A document window's print dialog, on the program's shared printer.
class QtPrintDialog : public PrintDialog
{
public:
    QtPrintDialog(QtPrinter &printer, QWidget *&parent);

    void setFlags(int flags) override { m_flags = flags; }
    int flags() const override { return m_flags; }
    bool showPrinter() override;
    Range chosenRange() const override { return m_range; }

private:
    QtPrinter &m_printer;
    // Refers to the caller's pointer variable, so each showing reads its current value; that
    // variable must outlive this object.
    QWidget *&m_parent;
    int m_flags = 0;
    // A cancelled dialog sets this back to All.
    Range m_range = Range::All;
};
