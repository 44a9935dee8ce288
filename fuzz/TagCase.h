#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

struct TagCommand;

// One tag button pressed on some text with some selection, and what it must leave behind.
//
// Input: byte 0 picks the row of the tag table (modulo its 16 rows); bytes 1-2 and 3-4 are two
// 16-bit numbers, low byte first; the rest is the text. The selection starts at
// first % (size + 1) and is second % (size - start + 1) bytes long.
struct TagCase
{
    static TagCase decode(const std::uint8_t *data, std::size_t size);

    const TagCommand *command;
    QString key;  // of the button that runs the command, to describe the case
    QByteArray text;
    qsizetype selStart;
    qsizetype selLength;

    // A wrap gives before + opening + selection + closing + after with the caret after the
    // selection; an insertion gives before + text + after with the caret after it; Clear leaves
    // nothing. Nothing is selected afterwards.
    QByteArray expectedText;
    qsizetype expectedCaret;

    QByteArray describe() const;
};
