#pragma once

#include <QString>
#include <optional>

// The frame's Open and Save dialogs, each opening in the folder given with the name given in its
// name box (none when empty). The chosen path comes back as the dialog returned it; a cancel is an
// empty optional.
class FileDialog
{
public:
    virtual ~FileDialog() = default;

    virtual std::optional<QString> showOpen(const QString &folder, const QString &fileName) = 0;
    // Takes the name of an existing file without asking: the Save command asks what it needs to.
    virtual std::optional<QString> showSave(const QString &folder, const QString &fileName) = 0;
};
