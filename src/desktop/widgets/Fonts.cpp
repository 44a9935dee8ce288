#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

QFont named(qreal pointSize, bool bold)
{
    // The desktop's font with only its family, size and weight changed: the text area builds its
    // font the same way, from those three alone, and a font that differs from that in anything
    // more is loaded a second time. For a character the family lacks, fontconfig's fallbacks
    // for it apply.
    const QString preferred = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (QFontDatabase::families().contains(preferred))
        font.setFamily(preferred);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

QFont Fonts::documentFont()
{
    return named(12, true);
}

QFont Fonts::statusFont()
{
    return named(8.25, false);
}
