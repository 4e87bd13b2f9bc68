#include "network/startup/program_image.h"

#include <gmock/gmock.h>

namespace {

struct Section {
    std::uint32_t flags;
    Bytes data;
};

// Every section starts at word address 1000.
Bytes Image(const std::vector<Section>& sections)
{
    ByteWriter out;
    out.U16(21020).U16(sections.size()).Seek(20);
    std::size_t offset = 20 + 40 * sections.size();
    for (const auto& [flags, data] : sections) {
        out.Fill(8).U32(1000).Fill(4).U32(data.size()).U32(data.empty() ? 0 : offset).Fill(12).U32(flags);
        offset += data.size();
    }
    for (const Section& section : sections)
        out.Append(section.data);
    return out.Release();
}

TEST(ProgramImage, TravelsInChunksOfWholeWords)
{
    const auto image = std::get<ProgramImage>(ParseProgramImage(
        Image({{0x20, Bytes(2740, 0)}, {0, {}}, {0x80, Bytes(1369, 1)}, {0x10, Bytes(10, 2)}, {0x40, Bytes(7, 3)}})));
    const auto chunks = CutIntoChunks(image);

    // Memory code, address, words filled (0: not compressed), bytes sent.
    using Row = std::array<std::size_t, 4>;
    std::vector<Row> rows;
    for (const ProgramChunk& c : chunks)
        rows.push_back(
            {c.memoryCode, c.firstAddress, c.compressed ? c.lastAddress - c.firstAddress + 1 : 0, c.bytes.size()});
    EXPECT_THAT(rows, testing::ElementsAre(Row{50, 1000, 274, 5}, Row{50, 1274, 274, 5}, Row{72, 1000, 0, 1368},
                                           Row{72, 1228, 0, 1}, Row{22, 1000, 2, 5}, Row{64, 1000, 0, 7}));
    EXPECT_EQ(ChecksumOf(chunks), 1369u + 5 * 2 + 7 * 3);
}

TEST(ProgramImage, ADamagedFileIsRefused)
{
    const Bytes good = Image({{0x10, Bytes(20, 1)}});
    const auto changed = [&](std::size_t offset, std::uint32_t word) {
        return ByteWriter().Append(good).Seek(offset).U32(word).Release();
    };
    const std::vector<std::pair<Bytes, ImageError>> cases{
        {{}, ImageError::Empty},
        {Bytes(good.begin(), good.begin() + 19), ImageError::CannotRead},
        {Bytes(good.begin(), good.begin() + 59), ImageError::CannotRead},
        {Bytes(good.begin(), good.end() - 1), ImageError::CannotRead},
        {changed(0, 0x00015A4D), ImageError::WrongProcessor},
        {changed(36, 0xFFFFFFFF), ImageError::CannotRead},
        {changed(40, 0xFFFFFFF0), ImageError::CannotRead},
        {changed(56, 0x0F), ImageError::UnknownMemory},
    };
    for (const auto& [file, error] : cases)
        EXPECT_EQ(std::get<ImageError>(ParseProgramImage(file)), error) << file.size();
    EXPECT_EQ(std::get<ImageError>(ReadProgramImage("missing.exe")), ImageError::CannotOpen);
}

} // namespace
