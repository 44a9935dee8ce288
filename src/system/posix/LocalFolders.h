#pragma once

#include "core/ports/Folders.h"

// Folders on the local disk, and the home folder of the user running the program.
class LocalFolders : public Folders
{
public:
    bool exists(const QString &folder) const override;
    QString home() const override;
};
