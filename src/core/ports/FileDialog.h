#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The frame's Open and Save dialogs, each opening in the folder given with the name given in its
// name box (none when empty), offering among its places the folders given (the active document's,
// the recent files'). The chosen path comes back as the dialog returned it; a cancel is an empty
// optional.
class FileDialog
{
public:
    virtual ~FileDialog() = default;

    virtual std::optional<QString> showOpen(const QString &folder, const QString &fileName, const QStringList &places = {}) = 0;
    // Takes the name of an existing file without asking: the Save command asks what it needs to.
    virtual std::optional<QString> showSave(const QString &folder, const QString &fileName, const QStringList &places = {}) = 0;
};
