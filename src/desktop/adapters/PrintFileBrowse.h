#pragma once

#include <QObject>

class QAbstractButton;
class QLineEdit;
class QPrintDialog;

// The browse button ("...") of the print dialog's output file opens the program's own file
// dialog, as Open and Save do, in place of Qt's, which would keep its history and last folder in
// QtProject.conf. Made as a child of the dialog, it lives as long as the dialog and its widgets.
class PrintFileBrowse : public QObject
{
public:
    explicit PrintFileBrowse(QPrintDialog &dialog);

    // False when the dialog has no such button (another platform's print dialog).
    bool covers() const { return m_button != nullptr; }

private:
    void browse();

    QPrintDialog &m_dialog;
    QAbstractButton *m_button = nullptr;
    QLineEdit *m_fileName = nullptr;
};
