#include "QtFileDialog.h"

#include "core/commands/ObjectNames.h"
#include "desktop/filedialog/FileChooser.h"

std::optional<QString> QtFileDialog::showOpen(const QString &folder, const QString &fileName, const QStringList &places)
{
    return show(FileChooser::Mode::Open, folder, fileName, places);
}

std::optional<QString> QtFileDialog::showSave(const QString &folder, const QString &fileName, const QStringList &places)
{
    return show(FileChooser::Mode::Save, folder, fileName, places);
}

std::optional<QString> QtFileDialog::show(FileChooser::Mode mode, const QString &folder, const QString &fileName,
                                         const QStringList &places)
{
    // The Open dialog takes a name that does not exist yet; the Save dialog takes an existing one, and
    // the Save command asks what it needs to before anything is replaced.
    FileChooser dialog(&m_parent, mode,
                       {QStringLiteral("html Files (*.htm)"), {QStringLiteral("*.htm")}, QStringLiteral("htm")});
    dialog.setObjectName(ObjectNames::CMDialog1);
    dialog.offerPlaces(places);
    dialog.setFolder(folder);
    dialog.setFileName(fileName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenPath();
}
