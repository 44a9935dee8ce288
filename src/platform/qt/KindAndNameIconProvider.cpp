#include "KindAndNameIconProvider.h"

#include <QCoreApplication>
#include <QIcon>

KindAndNameIconProvider::Kind KindAndNameIconProvider::kindOf(const QFileInfo &info)
{
    // The model's QFileInfo was filled on its listing thread; these read what it holds.
    if (info.isRoot())
        return Kind::Drive;
    if (info.isDir())
        return Kind::Folder;
    if (info.isFile())
        return Kind::File;
    // FIFOs, sockets, devices and links that lead nowhere.
    return Kind::Other;
}

QMimeType KindAndNameIconProvider::typeByName(const QFileInfo &info) const
{
    // Matches the name against patterns only; unlike mimeTypeForFile() it neither stats nor reads.
    const QList<QMimeType> candidates = m_types.mimeTypesForFileName(info.fileName());
    return candidates.isEmpty() ? QMimeType() : candidates.constFirst();
}

QIcon KindAndNameIconProvider::icon(const QFileInfo &info) const
{
    switch (kindOf(info)) {
    case Kind::Drive:
        return icon(Drive);
    case Kind::Folder:
        return icon(Folder);
    case Kind::File:
        if (const QMimeType type = typeByName(info); type.isValid())
            return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), icon(File)));
        return icon(File);
    case Kind::Other:
        break;
    }
    return icon(File);
}

QString KindAndNameIconProvider::type(const QFileInfo &info) const
{
    // The words Qt's own dialog shows, so a listing reads as before wherever the name tells the type.
    const auto tr = [](const char *text) { return QCoreApplication::translate("QAbstractFileIconProvider", text); };
    switch (kindOf(info)) {
    case Kind::Drive:
        return tr("Drive");
    case Kind::Folder:
        return tr("Folder");
    case Kind::File:
        if (const QMimeType type = typeByName(info); type.isValid())
            return type.comment().isEmpty() ? type.name() : type.comment();
        return info.suffix().isEmpty() ? tr("File") : tr("%1 File").arg(info.suffix());
    case Kind::Other:
        break;
    }
    return tr("Unknown");
}
