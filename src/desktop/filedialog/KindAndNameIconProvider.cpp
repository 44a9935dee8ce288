#include "KindAndNameIconProvider.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The words of Qt's own dialog, so a listing reads as before wherever the name tells the type.
QString qtWords(const char *text)
{
    return QCoreApplication::translate("QAbstractFileIconProvider", text);
}

} // namespace

KindAndNameIconProvider::KindAndNameIconProvider() : m_numbered(numberedPatternsOfDatabase())
{
}

KindAndNameIconProvider::Kind KindAndNameIconProvider::kindOf(const QFileInfo &info)
{
    // The model's QFileInfo was filled on its listing thread; these read what it holds.
    // Files first: they are most of a listing, and a root folder is no file.
    if (info.isFile())
        return Kind::File;
    if (info.isRoot())
        return Kind::Drive;
    if (info.isDir())
        return Kind::Folder;
    // FIFOs, sockets, devices and links that lead nowhere.
    return Kind::Other;
}

KindAndNameIconProvider::Look KindAndNameIconProvider::fileLook(const QString &name) const
{
    const QMutexLocker locker(&m_lock);
    if (name == m_lastName)
        return m_lastLook;
    m_lastName = name;
    m_lastLook = typedLook(name);
    return m_lastLook;
}

KindAndNameIconProvider::Look KindAndNameIconProvider::typedLook(const QString &name) const
{
    const std::optional<QString> shape = shapeOf(name);
    if (shape) {
        if (auto known = m_shapes.constFind(*shape); known != m_shapes.constEnd())
            return *known;
    }
    // Matches the name against patterns only; it neither stats nor reads. The type is the first of
    // those matching by name, the default type when none does.
    const QMimeType type = m_types.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    Look look;
    if (type.isDefault()) {
        const QString suffix = QFileInfo(name).suffix();
        look.type = suffix.isEmpty() ? qtWords("File") : qtWords("%1 File").arg(suffix);
    } else {
        auto known = m_looks.constFind(type.name());
        if (known == m_looks.constEnd()) {
            known = m_looks.insert(type.name(), {type.comment().isEmpty() ? type.name() : type.comment(), type.iconName(),
                                                 type.genericIconName()});
        }
        look = *known;
    }
    if (shape)
        m_shapes.insert(*shape, look);
    return look;
}

std::optional<QStringList> KindAndNameIconProvider::patternsListedIn(const QStringList &mimeFolders)
{
    QStringList patterns;
    for (const QString &folder : mimeFolders) {
        QFile globs(folder + QStringLiteral("/globs2"));
        if (!globs.open(QIODevice::ReadOnly)) {
            // The database reads a folder by its cache, or failing that by its packages.
            if (QFileInfo::exists(folder + QStringLiteral("/mime.cache")) || QFileInfo::exists(folder + QStringLiteral("/packages")))
                return std::nullopt;
            continue;
        }
        // A line a pattern, "weight:type:pattern" and maybe ":flags"; # starts a comment.
        while (!globs.atEnd()) {
            const QByteArray line = globs.readLine().trimmed();
            if (line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() >= 3 && !fields.at(2).isEmpty())
                patterns.append(QString::fromUtf8(fields.at(2)));
        }
    }
    return patterns;
}

KindAndNameIconProvider::NumberedPatterns KindAndNameIconProvider::numberedPatternsOfDatabase()
{
    // The listed patterns take a millisecond to read. Asking the database for them instead makes it
    // read every type's whole description, a tenth of a second, so that is done at most once.
    const std::optional<QStringList> listed = patternsListedIn(
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"), QStandardPaths::LocateDirectory));
    if (listed)
        return numberedPatterns(*listed);
    static const NumberedPatterns described = [] {
        QStringList patterns;
        for (const QMimeType &type : QMimeDatabase().allMimeTypes())
            patterns += type.globPatterns();
        return numberedPatterns(patterns);
    }();
    return described;
}

KindAndNameIconProvider::NumberedPatterns KindAndNameIconProvider::numberedPatterns(const QStringList &patterns)
{
    // Patterns that can tell digits apart before a name's first dot, such as [0-9][0-9][0-9].vdr.
    NumberedPatterns found;
    const QRegularExpression wildcard(QStringLiteral("[*?\\]]"));
    for (const QString &glob : patterns) {
        const QStringView head = QStringView(glob).left(glob.indexOf(QLatin1Char('.')));
        if (!std::any_of(head.begin(), head.end(), [](QChar c) { return c.isDigit() || c == u'?' || c == u'['; }))
            continue;
        const QString ending = glob.mid(glob.lastIndexOf(wildcard) + 1);
        found.digitsCount = found.digitsCount || ending.isEmpty();
        if (!ending.isEmpty() && !found.endings.contains(ending, Qt::CaseInsensitive))
            found.endings.append(ending);
    }
    return found;
}

std::optional<QString> KindAndNameIconProvider::shapeOf(const QString &name) const
{
    // Names that end as a pattern that counts digits does are looked up one by one.
    if (m_numbered.digitsCount)
        return std::nullopt;
    for (const QString &ending : m_numbered.endings) {
        if (name.endsWith(ending, Qt::CaseInsensitive))
            return std::nullopt;
    }
    // Before the first dot, only a pattern's * can meet a digit, and it meets one as it meets many.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const qsizetype head = dot < 0 ? name.size() : dot;
    QString shape(name.size(), Qt::Uninitialized);
    QChar *out = shape.data();
    bool inDigits = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool digit = i < head && c.isDigit();
        if (!(digit && inDigits))
            *out++ = digit ? QChar(u'0') : c;
        inDigits = digit;
    }
    shape.truncate(out - shape.constData());
    return shape;
}

QIcon KindAndNameIconProvider::icon(const QFileInfo &info) const
{
    switch (kindOf(info)) {
    case Kind::Drive:
        return icon(Drive);
    case Kind::Folder:
        return icon(Folder);
    case Kind::File:
        return fileIcon(info.fileName());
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
        return fileType(info.fileName());
    case Kind::Other:
        break;
    }
    return qtWords("Unknown");
}

QString KindAndNameIconProvider::fileType(const QString &name) const
{
    return fileLook(name).type;
}

QIcon KindAndNameIconProvider::fileIcon(const QString &name) const
{
    const Look look = fileLook(name);
    const QMutexLocker locker(&m_lock);
    const QString key = look.iconName + QLatin1Char('\n') + look.genericIconName;
    auto known = m_icons.constFind(key);
    if (known == m_icons.constEnd()) {
        const QIcon plain = icon(File);
        known = m_icons.insert(key, look.iconName.isEmpty() ? plain
                                    : QIcon::fromTheme(look.iconName, QIcon::fromTheme(look.genericIconName, plain)));
    }
    return *known;
}
