#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <string_view>

// The command tables hold their texts as compile-time Latin-1 views; these hand them to Qt.
namespace TableText {

inline QLatin1StringView latin1(std::string_view text)
{
    return QLatin1StringView(text.data(), qsizetype(text.size()));
}

inline QString toString(std::string_view text)
{
    return latin1(text).toString();
}

inline QByteArray toBytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace TableText
