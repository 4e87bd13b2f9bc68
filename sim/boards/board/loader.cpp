#include "sim/boards/board/loader.h"

#include <numeric>

namespace sim {
namespace {

constexpr std::size_t kParameterBytes = 48;
constexpr std::uint32_t kLongestFill = 0x10000;
constexpr std::uint32_t kProgramSection = 72;
constexpr std::uint8_t kBlank = 0xFF;

std::size_t WordSize(std::uint32_t sectionCode)
{
    return sectionCode == kProgramSection ? 6 : 5;
}

} // namespace

bool Loader::Apply(const Command& command)
{
    if (command.data.size() < kParameterBytes || command.Word(0) != kLoaderGuardWord)
        return false;

    switch (command.code) {
    case Code::InitCodeBuffer: *this = {}; return true;
    case Code::NormalData: {
        const ByteSpan bytes = command.data.subspan(kParameterBytes);
        if (bytes.size() != command.Word(4))
            return false;
        m_checksum = std::accumulate(bytes.begin(), bytes.end(), m_checksum);
        Store(command.Word(2), command.Word(3), bytes);
        return true;
    }
    case Code::CompressedData: return Fill(command);
    case Code::EndDownload: m_good = !m_memory.empty() && command.Word(2) == m_checksum; return true;
    default: return false;
    }
}

bool Loader::Fill(const Command& command)
{
    const std::uint32_t count = command.Word(4) - command.Word(3) + 1;
    if (count > kLongestFill)
        return false;
    std::array<std::uint8_t, 5> word;
    for (std::size_t i = 0; i < word.size(); ++i)
        m_checksum += word[i] = static_cast<std::uint8_t>(command.Word(5 + i));
    for (std::uint32_t i = 0; i < count; ++i)
        Store(command.Word(2), command.Word(3) + i, word);
    return true;
}

void Loader::Store(std::uint32_t sectionCode, std::uint32_t address, ByteSpan bytes)
{
    for (ByteReader in(bytes); in.Remaining() > 0; ++address) {
        Word& word = m_memory[{sectionCode, address}];
        word.fill(kBlank);
        std::ranges::copy(in.Take(std::min(WordSize(sectionCode), in.Remaining())), word.begin());
    }
}

Bytes Loader::Read(std::uint32_t sectionCode, std::uint32_t address, std::size_t size) const
{
    ByteWriter out;
    for (; out.Size() < size; ++address) {
        if (const auto word = m_memory.find({sectionCode, address}); word != m_memory.end())
            out.Append(ByteSpan(word->second).first(WordSize(sectionCode)));
        else
            out.Fill(WordSize(sectionCode), kBlank);
    }
    Bytes bytes = out.Release();
    bytes.resize(size);
    return bytes;
}

} // namespace sim
