#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// A property that an input broke: the message names it, then the trap makes libFuzzer keep the input.
namespace FuzzCheck {

// Bytes as C-escaped text, cut after a few hundred, for the failure message.
inline QByteArray escaped(const QByteArray &bytes)
{
    constexpr qsizetype shown = 300;
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size() && i < shown; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\')
            out += "\\\\";
        else if (c >= 0x20 && c < 0x7f)
            out += char(c);
        else
            out += "\\x" + QByteArray::number(c, 16).rightJustified(2, '0');
    }
    if (bytes.size() > shown)
        out += "... (" + QByteArray::number(bytes.size()) + " bytes)";
    return out;
}

// What the current input is, told along with any failure.
inline QByteArray &context()
{
    static QByteArray text;
    return text;
}

[[noreturn]] inline void fail(const char *property, const QByteArray &detail = QByteArray())
{
    std::fprintf(stderr, "\n==== property failed: %s\n", property);
    if (!context().isEmpty())
        std::fprintf(stderr, "input: %s\n", context().constData());
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", detail.constData());
    std::fflush(stderr);
    __builtin_trap();
}

inline void check(bool holds, const char *property, const QByteArray &detail = QByteArray())
{
    if (!holds)
        fail(property, detail);
}

inline void checkBytes(const QByteArray &actual, const QByteArray &expected, const char *property)
{
    if (actual != expected)
        fail(property, "expected: " + escaped(expected) + "\nactual:   " + escaped(actual));
}

inline void checkOffset(qsizetype actual, qsizetype expected, const char *property)
{
    if (actual != expected)
        fail(property, "expected " + QByteArray::number(expected) + ", actual " + QByteArray::number(actual));
}

} // namespace FuzzCheck
