#pragma once

#include "sim/boards/link/protocol.h"

#include <map>

namespace sim {

// The boot loader's side of an upload, and the memory that it fills.
class Loader {
public:
    // False for a command that it does not accept, which gets no answer.
    bool Apply(const Command& command);

    bool HasGoodProgram() const { return m_good; }
    // As if a byte had been damaged on its way.
    void SpoilChecksum() { m_good = false; }

    // `size` bytes from a word address on, in the memory of a section code. What was never written reads 0xFF.
    Bytes Read(std::uint32_t sectionCode, std::uint32_t address, std::size_t size) const;

private:
    using Word = std::array<std::uint8_t, 6>;

    void Store(std::uint32_t sectionCode, std::uint32_t address, ByteSpan bytes);
    bool Fill(const Command& command);

    std::map<std::pair<std::uint32_t, std::uint32_t>, Word> m_memory;
    std::uint32_t m_checksum = 0;
    bool m_good = false;
};

} // namespace sim
