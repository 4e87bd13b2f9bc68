#include "format_fixture.h"

#include <random>

namespace {

struct DamagedFiles : FormatFixture {
    const Bytes& GoodFile(FileType type)
    {
        if (!goodFiles.contains(type))
            goodFiles[type] = BytesOf(Save(*MakeShot(type, 3, 40)).path);
        return goodFiles[type];
    }

    // Whatever the read makes of the bytes, it must leave a record that can be used and say how it ended.
    static IoStatus Read(FileType type, ByteSpan bytes)
    {
        const std::string path = "C:\\1000\\damaged";
        WriteWholeFile(ResolvePath(path), bytes);
        const auto record = MakeUsedRecord(type);
        ReadEvent last = ReadEvent::Progress;
        const IoStatus status = ReadFromDisk(*record, path, {.report = [&](ReadEvent event, int) { last = event; }});
        EXPECT_NE(last, ReadEvent::Progress);
        EXPECT_EQ(last == ReadEvent::Done, status == kIoOk);
        EXPECT_LE(record->m_nSamples, record->AllocatedSamples());
        EXPECT_LE(record->m_nChannels, record->AllocatedChannels());
        EXPECT_LE(std::int64_t{record->AllocatedSamples()} * record->AllocatedChannels(), 1'000'000);
        return status;
    }

    std::map<FileType, Bytes> goodFiles;
};

} // namespace

TEST_F(DamagedFiles, AFileCutAnywhereIsRefused)
{
    for (const FileType type : kFileTypes) {
        const Bytes file = GoodFile(type);
        ASSERT_EQ(Read(type, file), kIoOk);
        for (std::size_t size = 0; size < file.size(); size += size < 100 || size + 100 > file.size() ? 1 : 23)
            ASSERT_NE(Read(type, ByteSpan(file).first(size)), kIoOk) << FileExtension(type) << " cut to " << size;
    }
}

TEST_F(DamagedFiles, AFileThatLiesIsRefused)
{
    using enum FileType;
    const Bytes seg2 = GoodFile(Seg2);
    const std::size_t firstTrace = ByteReader(seg2).Seek(32).U32();
    const std::size_t secondTrace = ByteReader(seg2).Seek(36).U32();
    const struct {
        const char* lie;
        FileType type;
        std::size_t offset;
        Bytes bytes;
    } lies[] = {
        {"block id", Seg2, 0, {0x3A, 0x55}},
        {"pointer block beyond the file", Seg2, 4, {0xFF, 0xFF}},
        {"pointer block too small", Seg2, 4, {4, 0}},
        {"no traces", Seg2, 6, {0, 0}},
        {"1057 traces", Seg2, 6, {0x21, 0x04}},
        {"a trace too many", Seg2, 6, {4, 0}},
        {"pointer into the header", Seg2, 32, {8, 0, 0, 0}},
        {"pointer beyond the file", Seg2, 36, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"descriptor of no size", Seg2, firstTrace + 2, {0, 0}},
        {"descriptor beyond the file", Seg2, firstTrace + 2, {0xFC, 0xFF}},
        {"four billion samples", Seg2, firstTrace + 8, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"a later trace longer than the buffers", Seg2, secondTrace + 8, {65}},
        {"16-bit samples", Seg2, firstTrace + 12, {1}},
        {"64-bit samples", Seg2, firstTrace + 12, {5}},
        {"no sample interval", Seg2, firstTrace + 32, {0, 0}},
        {"format 8015", SegD, 2, {0x80, 0x15}},
        {"16 general headers", SegD, 11, {0xF0}},
        {"no scan interval", SegD, 22, {0}},
        {"no channel sets", SegD, 28, {0}},
        {"165 external blocks", SegD, 31, {0xFF}},
        {"a record of four hours", SegD, 46, {0xFF, 0xFF, 0xFF}},
        {"9999 channels", SegD, 64 + 8, {0x99, 0x99}},
        {"a channel too many", SegD, 64 + 8, {0x00, 0x03}},
        {"255 trace header extensions", SegD, 7 * 32 + 9, {0xFF}},
        {"no traces", SegY, 3212, {0, 0}},
        {"1057 traces", SegY, 3212, {0x04, 0x21}},
        {"a trace too many", SegY, 3212, {0, 4}},
        {"2-byte integer samples", SegY, 3224, {0, 3}},
        {"sample format 0", SegY, 3224, {0, 0}},
        {"65535 samples", SegY, 3600 + 114, {0xFF, 0xFF}},
        {"a trace shorter than the next", SegY, 3600 + 114, {0, 30}},
    };
    for (const auto& [lie, type, offset, bytes] : lies) {
        Bytes file = GoodFile(type);
        std::ranges::copy(bytes, file.begin() + offset);
        EXPECT_EQ(Read(type, file), kBadFormat) << FileExtension(type) << ": " << lie;
    }
}

TEST_F(DamagedFiles, AnImpossibleDateLeavesTheStampAndTheReadGoesOn)
{
    for (const auto& [type, offset] : {std::pair{FileType::SegD, 13}, {FileType::SegY, 3600 + 158}}) {
        const std::string path = Save(*MakeShot(type)).path;
        Bytes file = BytesOf(path);
        file[offset] = 0x99;
        WriteWholeFile(ResolvePath(path), file);
        const auto record = MakeUsedRecord(type);
        record->m_TimeStamp = 1234;
        EXPECT_EQ(ReadFromDisk(*record, path), kIoOk);
        EXPECT_EQ(record->m_TimeStamp, 1234);
    }
}

TEST_F(DamagedFiles, RandomDamageDoesNoHarm)
{
    std::mt19937 random(6);
    for (const FileType type : kFileTypes) {
        const Bytes good = GoodFile(type);
        for (int round = 0; round < 400; ++round) {
            Bytes file = good;
            for (std::size_t hits = 1 + round % 4 * good.size() / 100; hits > 0; --hits)
                file[random() % file.size()] = static_cast<std::uint8_t>(random());
            Read(type, file);
        }
    }
}
