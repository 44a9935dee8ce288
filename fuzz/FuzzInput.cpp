/*
 * Hands out a borrowed buffer through one advancing cursor, so the order of the reads decides what
 * each byte means.
 */
#include "FuzzInput.h"

#include <algorithm>

FuzzInput::FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

std::uint8_t FuzzInput::byte()
{
    return atEnd() ? 0 : m_data[m_at++];
}

std::uint16_t FuzzInput::u16()
{
    // Read in its own statement to fix the order: bytes 34 12 give 0x1234.
    const std::uint16_t low = byte();
    return std::uint16_t(low | (std::uint16_t(byte()) << 8));
}

QByteArray FuzzInput::bytes(std::size_t count)
{
    const std::size_t n = std::min(count, m_size - std::min(m_at, m_size));
    QByteArray out(reinterpret_cast<const char *>(m_data + m_at), qsizetype(n));
    m_at += n;
    return out;
}

QByteArray FuzzInput::rest()
{
    return bytes(m_size);
}
