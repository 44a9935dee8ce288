#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

QtTranslation::QtTranslation()
{
    // The .qm file is mapped, not read and parsed, so starting up in any language costs the same.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    m_loaded = m_translator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)
        && QCoreApplication::installTranslator(&m_translator);
}

QtTranslation::~QtTranslation()
{
    if (m_loaded)
        QCoreApplication::removeTranslator(&m_translator);
}
