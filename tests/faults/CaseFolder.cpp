/*
 * Prepares a case's temporary folder and reopens its subfolders before the m_dir member is
 * destroyed and deletes them.
 */
#include "CaseFolder.h"

#include "FaultEditor.h"

#include <QFile>

#include <sys/stat.h>

CaseFolder::CaseFolder()
{
    m_valid = m_dir.isValid() && ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0;
    if (m_valid)
        useSettingsFolder(config());
}

CaseFolder::~CaseFolder()
{
    if (m_dir.isValid())
        makeRemovable(m_dir.path());
}
