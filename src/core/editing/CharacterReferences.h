#pragma once

#include <QByteArray>
#include <QStringView>

// Text typed, pasted or composed by the user becomes 8-bit document text: Latin-1 characters
// stay themselves, anything else becomes an HTML numeric character reference (€ gives "&#8364;")
// so the page keeps its meaning instead of turning into question marks.
namespace CharacterReferences {

bool fitsLatin1(QStringView text);
QByteArray toLatin1(QStringView text);

} // namespace CharacterReferences
