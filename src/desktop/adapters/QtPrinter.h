#pragma once

#include "core/ports/Printer.h"

#include <QPrinter>
#include <memory>

class QPainter;

// The program's default printer, shared by every window's print dialog: the printer chosen in
// one of them is the one every later print goes to.
class QtPrinter : public Printer
{
public:
    QtPrinter();
    ~QtPrinter() override;

    // Made on first use: setting up a printer asks the print system, which start-up need not wait for.
    QPrinter &qprinter();

    bool printEmptyLine() override;
    bool printLine(const QByteArray &text) override;
    bool endDocument() override;

private:
    bool begin();
    void newLine();

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_y = 0;
};
