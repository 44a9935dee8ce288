#include "KindAndNameIconProvider.h"

#include <QCoreApplication>
#include <QIcon>

namespace {

// The words of Qt's own dialog, so a listing reads as before wherever the name tells the type.
QString qtWords(const char *text)
{
    return QCoreApplication::translate("QAbstractFileIconProvider", text);
}

} // namespace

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

KindAndNameIconProvider::Look KindAndNameIconProvider::fileLook(const QFileInfo &info) const
{
    const QString path = info.filePath();
    const QMutexLocker locker(&m_lock);
    if (path == m_lastPath)
        return m_lastLook;
    // Matches the name against patterns only; unlike mimeTypeForFile() it neither stats nor reads.
    const QList<QMimeType> candidates = m_types.mimeTypesForFileName(info.fileName());
    if (candidates.isEmpty()) {
        const QString suffix = info.suffix();
        m_lastLook = {icon(File), suffix.isEmpty() ? qtWords("File") : qtWords("%1 File").arg(suffix)};
    } else {
        const QMimeType &type = candidates.constFirst();
        auto known = m_looks.constFind(type.name());
        if (known == m_looks.constEnd()) {
            const QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), icon(File)));
            known = m_looks.insert(type.name(), {themed, type.comment().isEmpty() ? type.name() : type.comment()});
        }
        m_lastLook = *known;
    }
    m_lastPath = path;
    return m_lastLook;
}

QIcon KindAndNameIconProvider::icon(const QFileInfo &info) const
{
    switch (kindOf(info)) {
    case Kind::Drive:
        return icon(Drive);
    case Kind::Folder:
        return icon(Folder);
    case Kind::File:
        return fileLook(info).icon;
    case Kind::Other:
        break;
    }
    return icon(File);
}

QString KindAndNameIconProvider::type(const QFileInfo &info) const
{
    switch (kindOf(info)) {
    case Kind::Drive:
        return qtWords("Drive");
    case Kind::Folder:
        return qtWords("Folder");
    case Kind::File:
        return fileLook(info).type;
    case Kind::Other:
        break;
    }
    return qtWords("Unknown");
}
