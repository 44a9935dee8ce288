#include "QtFileDialog.h"

#include "KindAndNameIconProvider.h"
#include "StatelessFileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

namespace {

// Every row of the detail view, and of the name box's list of matching names, is as high as the
// next. Told so, Qt stops measuring every row of a folder of thousands on each selection (each typed
// letter selects the name typed) and on each letter's new list of matches.
void rowsOfOneHeight(QFileDialog &dialog)
{
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        details->setUniformRowHeights(true);
    const auto *nameBox = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (auto *matches = nameBox && nameBox->completer() ? qobject_cast<QListView *>(nameBox->completer()->popup()) : nullptr)
        matches->setUniformItemSizes(true);
}

} // namespace

std::optional<QString> QtFileDialog::showOpen(const QString &folder, const QString &fileName)
{
    return show(false, folder, fileName);
}

std::optional<QString> QtFileDialog::showSave(const QString &folder, const QString &fileName)
{
    return show(true, folder, fileName);
}

std::optional<QString> QtFileDialog::show(bool save, const QString &folder, const QString &fileName)
{
    // Declared first, so that it outlives the dialog's model, which uses it and does not own it.
    KindAndNameIconProvider icons;
    StatelessFileDialog stateless(m_parent);
    QFileDialog &dialog = stateless.dialog();
    dialog.setObjectName(QStringLiteral("CMDialog1"));
    // The listing never opens an entry: a folder such as /proc cannot freeze the program.
    dialog.setIconProvider(&icons);
    dialog.setNameFilter(QStringLiteral("html Files (*.htm)"));
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The Open dialog takes a name that does not exist yet; the Save dialog replaces without asking.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    rowsOfOneHeight(dialog);

    dialog.setDirectory(folder);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
