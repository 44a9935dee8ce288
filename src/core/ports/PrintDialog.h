#pragma once

// A document window's print dialog.
class PrintDialog
{
public:
    enum Flag { NoPageNumbers = 8, Selection = 1 };
    enum class Range { All, Selection };

    virtual ~PrintDialog() = default;

    virtual void setFlags(int flags) = 0;
    virtual int flags() const = 0;
    // Shows the dialog; the printer chosen becomes the program's default printer.
    // Returns false when the user cancelled it.
    virtual bool showPrinter() = 0;
    virtual Range chosenRange() const = 0;
};
