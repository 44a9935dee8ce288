#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

QFont named(qreal pointSize, bool bold)
{
    const QString preferred = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::families().contains(preferred) ? QFont(preferred)
                                                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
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
