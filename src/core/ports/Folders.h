#pragma once

#include <QString>

// The folders that the file dialogs may start in.
class Folders
{
public:
    virtual ~Folders() = default;

    // Whether the path names a folder right now.
    virtual bool exists(const QString &folder) const = 0;
    // The user's home folder.
    virtual QString home() const = 0;
};
