#pragma once

#include <QString>
#include <QStringList>

// The folders one dialog has shown, for its Back and Forward: a folder entered anew drops the
// folders ahead of the current one, as in a web browser.
class FolderHistory
{
public:
    void visit(const QString &folder);
    bool canGoBack() const { return m_at > 0; }
    bool canGoForward() const { return m_at + 1 < m_folders.size(); }
    // The folder before (after) the current one, which becomes the current one; empty at the end.
    QString back();
    QString forward();

private:
    QStringList m_folders;
    qsizetype m_at = -1;
};
