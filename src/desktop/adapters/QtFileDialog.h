#pragma once

#include "desktop/filedialog/FileChooser.h"
#include "core/ports/FileDialog.h"

// The frame's Open and Save dialogs, for HTML files, alike on every desktop.
class QtFileDialog : public FileDialog
{
public:
    explicit QtFileDialog(QWidget &parent) : m_parent(parent) {}

    std::optional<QString> showOpen(const QString &folder, const QString &fileName, const QStringList &places = {}) override;
    std::optional<QString> showSave(const QString &folder, const QString &fileName, const QStringList &places = {}) override;

private:
    std::optional<QString> show(FileChooser::Mode mode, const QString &folder, const QString &fileName, const QStringList &places);

    QWidget &m_parent;
};
