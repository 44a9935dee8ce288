#pragma once

#include <QByteArray>

// The program's default printer: the one last chosen in a print dialog.
// Each step reports whether it worked; a failed step leaves the printer usable for the next.
class Printer
{
public:
    virtual ~Printer() = default;

    virtual bool printEmptyLine() = 0;
    // Prints 8-bit text followed by a line end; CR LF, lone CR and lone LF each end a line.
    virtual bool printLine(const QByteArray &text) = 0;
    virtual bool endDocument() = 0;
};
