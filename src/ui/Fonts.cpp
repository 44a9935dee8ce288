#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

QFont named(qreal pointSize, bool bold)
{
    // No style hint of its own: the text area builds its font from the family, size and weight
    // alone, and a font that differs from that in anything more is loaded a second time. For a
    // character the font lacks, fontconfig's fallbacks for the family apply either way.
    const QString preferred = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::families().contains(preferred) ? QFont(preferred)
                                                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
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
