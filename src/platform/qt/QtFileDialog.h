#pragma once

#include "platform/FileDialog.h"

class DialogFolders;
class QWidget;

// The frame's Open and Save dialogs: Qt's own file dialog, alike on every desktop, started in the
// folder that the program's folder rule gives.
class QtFileDialog : public FileDialog
{
public:
    QtFileDialog(QWidget &parent, DialogFolders &folders);

    std::optional<QString> showOpen(const QString &fileName) override;
    std::optional<QString> showSave(const QString &fileName) override;

private:
    std::optional<QString> show(bool save, const QString &fileName);

    QWidget &m_parent;
    DialogFolders &m_folders;
};
