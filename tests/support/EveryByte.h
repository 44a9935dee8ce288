#pragma once

#include <QByteArray>

// Each of the 256 byte values once, in order: the text that shows whether bytes pass through unchanged.
inline QByteArray everyByteValue()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}
