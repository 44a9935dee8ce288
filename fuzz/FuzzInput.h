#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// A fuzzer's input read front to back. Past its end every number is 0 and every text empty,
// so any input, however short, decodes to something.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size);

    bool atEnd() const { return m_at >= m_size; }
    std::uint8_t byte();
    // Two bytes, low byte first.
    std::uint16_t u16();
    // The next count bytes, or as many as are left.
    QByteArray bytes(std::size_t count);
    QByteArray rest();

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};
