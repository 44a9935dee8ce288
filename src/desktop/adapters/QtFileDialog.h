#pragma once

#include "desktop/filedialog/FileChooser.h"
#include "core/ports/FileDialog.h"

// The frame's Open and Save dialogs, for HTML files, alike on every desktop.
class QtFileDialog : public FileDialog
{
public:
    explicit QtFileDialog(QWidget &parent) : m_parent(parent) {}

    std::optional<QString> showOpen(const QString &folder, const QString &fileName) override;
    std::optional<QString> showSave(const QString &folder, const QString &fileName) override;

private:
    std::optional<QString> show(FileChooser::Mode mode, const QString &folder, const QString &fileName);

    QWidget &m_parent;
};
