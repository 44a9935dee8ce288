/*
 * Turns UTF-16 text into Latin-1 bytes, writing what Latin-1 cannot hold as decimal character
 * references.
 */
#include "CharacterReferences.h"

#include <QStringDecoder>

bool CharacterReferences::fitsLatin1(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

QByteArray CharacterReferences::toLatin1(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        // A surrogate pair becomes one reference, so U+1F600 gives &#128512; and not two halves. A
        // lone surrogate keeps its own code.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (code <= 0xFF)
            out.append(char(code));
        else
            out.append("&#" + QByteArray::number(quint32(code)) + ';');
    }
    return out;
}
