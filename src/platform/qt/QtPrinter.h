#pragma once

#include "platform/Printer.h"

#include <QFont>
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

    QPrinter &qprinter() { return m_printer; }

    bool printEmptyLine() override;
    bool printLine(const QByteArray &text) override;
    bool endDocument() override;

private:
    bool begin();
    void newLine();

    QPrinter m_printer;
    std::unique_ptr<QPainter> m_painter;
    QFont m_font;
    int m_y = 0;
};
