#include "FolderHistory.h"

void FolderHistory::visit(const QString &folder)
{
    if (m_at >= 0 && m_folders.at(m_at) == folder)
        return;
    m_folders.resize(m_at + 1);
    m_folders << folder;
    m_at = m_folders.size() - 1;
}

QString FolderHistory::back()
{
    if (!canGoBack())
        return QString();
    return m_folders.at(--m_at);
}

QString FolderHistory::forward()
{
    if (!canGoForward())
        return QString();
    return m_folders.at(++m_at);
}
