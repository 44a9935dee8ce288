/*
 * Asks Qt for folder facts; a link to a folder counts.
 */
#include "LocalFolders.h"

#include <QDir>
#include <QFileInfo>

bool LocalFolders::exists(const QString &folder) const
{
    return QFileInfo(folder).isDir();
}

QString LocalFolders::home() const
{
    return QDir::homePath();
}
