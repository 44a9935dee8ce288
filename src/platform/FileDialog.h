#pragma once

#include <QString>
#include <optional>

// The frame's Open and Save dialogs. A cancel is an empty optional.
class FileDialog
{
public:
    virtual ~FileDialog() = default;

    // fileName is the name shown in the name box as the dialog opens.
    virtual std::optional<QString> showOpen(const QString &fileName) = 0;
    // Replaces an existing file without asking.
    virtual std::optional<QString> showSave(const QString &fileName) = 0;
};
