#include "QtFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QtFileDialog::QtFileDialog(QWidget *&parent) : m_parent(parent) {}

std::optional<QString> QtFileDialog::showOpen(const QString &fileName)
{
    return show(false, fileName);
}

std::optional<QString> QtFileDialog::showSave(const QString &fileName)
{
    return show(true, fileName);
}

std::optional<QString> QtFileDialog::show(bool save, const QString &fileName)
{
    QFileDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("CMDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("html Files (*.htm)"));
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The Open dialog takes a name that does not exist yet; the Save dialog replaces without asking.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);

    const QFileInfo named(fileName);
    if (!fileName.isEmpty() && named.isAbsolute()) {
        dialog.setDirectory(named.absolutePath());
        dialog.selectFile(named.fileName());
    } else {
        dialog.setDirectory(m_lastFolder.isEmpty() ? QDir::currentPath() : m_lastFolder);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}
