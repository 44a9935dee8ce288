#pragma once

#include "core/ports/Folders.h"

#include <QSet>

// A disk of named folders only, and a home folder that a test chooses.
class FakeFolders : public Folders
{
public:
    explicit FakeFolders(QString homeFolder) : homeFolder(std::move(homeFolder)) {}
    bool exists(const QString &folder) const override { return existing.contains(folder); }
    QString home() const override { return homeFolder; }

    QString homeFolder;
    QSet<QString> existing;
};
