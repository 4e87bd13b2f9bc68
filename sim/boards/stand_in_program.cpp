#include "sim/boards/stand_in_program.h"

#include "sim/boards/physics/random.h"

namespace sim {
namespace {

constexpr std::uint16_t kMachine = 21020;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;

struct Section {
    std::string_view name;
    std::uint32_t flags;
    std::uint32_t code;
    std::uint32_t address;
    Bytes data;
};

Bytes Arbitrary(std::size_t size)
{
    Random random{static_cast<std::int64_t>(size)};
    Bytes bytes(size);
    std::ranges::generate(bytes, [&] { return static_cast<std::uint8_t>(random.Next()); });
    return bytes;
}

std::vector<Section> Sections()
{
    ByteWriter tables;
    for (int word = 0; word < 274; ++word)
        tables.Append(AsBytes("stand"));
    tables.Append(Arbitrary(5 * 60));

    return {{"code", 0x80, 72, 0x000100, Arbitrary(6 * 500)},
            {"empty", 0, 0, 0, {}},
            {"tables", 0x40, 64, 0x010000, tables.Release()},
            {"zeroed", 0x20, 50, 0x002000, Bytes(5 * 400)},
            {"data", 0x10, 22, 0x000000, Arbitrary(5 * 100)}};
}

} // namespace

Bytes StandInProgram()
{
    const std::vector<Section> sections = Sections();
    ByteWriter headers, contents;
    headers.U16(kMachine).U16(sections.size()).Seek(kFileHeaderSize);
    for (const Section& section : sections) {
        const std::size_t pointer = kFileHeaderSize + sections.size() * kSectionHeaderSize + contents.Size();
        headers.Text(section.name, 8).U32(section.address).U32(section.address).U32(section.data.size());
        headers.U32(section.data.empty() ? 0 : pointer).Fill(12).U32(section.flags);
        contents.Append(section.data);
    }
    return headers.Append(contents.Data()).Release();
}

bool HoldsStandInProgram(const Loader& loader)
{
    return std::ranges::all_of(Sections(), [&](const Section& section) {
        return loader.Read(section.code, section.address, section.data.size()) == section.data;
    });
}

} // namespace sim
