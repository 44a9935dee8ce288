#pragma once

#include <QFileDialog>

#include <memory>

// Qt's own widget file dialog, without the state Qt keeps for it in a settings file of Qt's own
// ($XDG_CONFIG_HOME/QtProject.conf: history, last folder, sidebar, view): every dialog starts alike,
// and the recent-files list stays the only thing the program keeps between runs.
class StatelessFileDialog
{
public:
    explicit StatelessFileDialog(QWidget &parent);
    ~StatelessFileDialog();
    StatelessFileDialog(const StatelessFileDialog &) = delete;
    StatelessFileDialog &operator=(const StatelessFileDialog &) = delete;

    QFileDialog &dialog() { return *m_dialog; }

private:
    std::unique_ptr<QFileDialog> m_dialog;
};
