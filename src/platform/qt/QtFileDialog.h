#pragma once

#include "platform/FileDialog.h"

class QWidget;

// The frame's Open and Save dialogs: Qt's own file dialog, alike on every desktop.
class QtFileDialog : public FileDialog
{
public:
    explicit QtFileDialog(QWidget &parent) : m_parent(parent) {}

    std::optional<QString> showOpen(const QString &folder, const QString &fileName) override;
    std::optional<QString> showSave(const QString &folder, const QString &fileName) override;

private:
    std::optional<QString> show(bool save, const QString &folder, const QString &fileName);

    QWidget &m_parent;
};
