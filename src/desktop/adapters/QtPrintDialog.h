#pragma once

#include "core/ports/PrintDialog.h"

class QtPrinter;

// A document window's print dialog, on the program's shared printer, over the window printed from.
class QtPrintDialog : public PrintDialog
{
public:
    explicit QtPrintDialog(QtPrinter &printer);

    void setFlags(int flags) override { m_flags = flags; }
    int flags() const override { return m_flags; }
    bool showPrinter() override;
    Range chosenRange() const override { return m_range; }

private:
    QtPrinter &m_printer;
    int m_flags = 0;
    Range m_range = Range::All;
};
