#include "PrintFileBrowse.h"

#include "desktop/filedialog/FileChooser.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>

PrintFileBrowse::PrintFileBrowse(QPrintDialog &dialog) : QObject(&dialog), m_dialog(dialog)
{
    // The names are those of the widgets of Qt's print dialog on X11.
    m_button = dialog.findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
    m_fileName = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!m_button || !m_fileName) {
        m_button = nullptr;
        return;
    }
    // Only Qt's own connection goes: it was made with the old syntax, to the dialog's private slot.
    QObject::disconnect(m_button, SIGNAL(clicked()), nullptr, nullptr);
    connect(m_button, &QAbstractButton::clicked, this, &PrintFileBrowse::browse);
}

void PrintFileBrowse::browse()
{
    // Any name goes, as in Qt's own browse dialog; no extension is added to it.
    FileChooser chooser(&m_dialog, FileChooser::Mode::Save,
                        {QCoreApplication::translate("QFileDialog", "All Files (*)"), {QStringLiteral("*")}, QString()});
    chooser.setWindowTitle(QPrintDialog::tr("Print To File ..."));
    const QString typed = m_fileName->text();
    const QFileInfo current(typed);
    chooser.setFolder(typed.isEmpty() ? QDir::homePath() : current.absolutePath());
    chooser.setFileName(current.fileName());
    if (chooser.exec() == QDialog::Accepted)
        m_fileName->setText(chooser.chosenPath());
}
