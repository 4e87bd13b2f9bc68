#pragma once

#include "platform/drives.h"
#include "platform/file.h"
#include "storage/formats/record_files.h"
#include "support/frame/fake_frame.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

inline constexpr FileType kFileTypes[] = {FileType::Seg2, FileType::SegD, FileType::SegY};
inline const std::string kGpsString = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

struct FormatFixture : testing::Test {
    FormatFixture() { std::filesystem::create_directories(ResolvePath(kFolder)); }

    // Channels 1 (the pilot), 3, 5 (dead), 7, ... with a header far from the defaults. decode_records.py knows it too.
    static std::unique_ptr<CSeisData> MakeShot(FileType type, int channels = 4, int samples = 1000,
                                               int intervalNs = 250'000)
    {
        auto shot = MakeTestRecord(channels, samples, intervalNs);
        shot->m_fileType = type;
        shot->m_nDelayMs = 20;
        EXPECT_TRUE(shot->SetLocalTime(2024, 3, 7, 14, 5, 59));
        shot->m_Filters = {CFilt{FilterType::Notch, 60}, CFilt{FilterType::LowCut, 10, 12}};
        shot->m_SerialString = kGpsString;
        shot->m_LineId = "77";
        shot->m_bMetric = true;
        shot->m_fSourceLocation = -10;
        shot->m_SegD = {.format = 8058, .revision = 1, .fixedExternalBlocks = false};
        shot->m_SegY.reelName = "12";
        for (int trace = 0; trace < channels; ++trace) {
            shot->m_ChannelNumbers[trace] = static_cast<std::uint16_t>(2 * trace + 1);
            shot->m_StackCounts[trace] = trace == 2 ? 0 : 3;
            shot->m_ScaleFactors[trace] = 0.25f * (trace + 1.0f);
            shot->m_SkewsNs[trace] = intervalNs / 4;
        }
        shot->m_ChannelFlags[0] |= ChannelFlag::kPilot;
        return shot;
    }

    // A pool element that still holds another, smaller shot.
    static std::unique_ptr<CSeisData> MakeUsedRecord(FileType type)
    {
        auto record = MakeTestRecord(2, 16, 1'000'000);
        record->m_fileType = type;
        record->m_SerialString = "another shot's string";
        record->m_Notes = {{0, "old"}, {3, "old"}};
        return record;
    }

    WriteResult Save(const CSeisData& shot, int fileNumber = 12, const WriteOptions& options = {})
    {
        return SaveToDisk(shot, kFolder, fileNumber, segY, options);
    }

    static std::unique_ptr<CSeisData> Load(FileType type, const std::string& path, const ReadOptions& options = {})
    {
        auto record = MakeUsedRecord(type);
        EXPECT_EQ(ReadFromDisk(*record, path, options), kIoOk) << path;
        return record;
    }

    static Bytes BytesOf(const std::string& path) { return ReadWholeFile(ResolvePath(path)).value(); }

    static constexpr const char* kFolder = "C:\\1000";
    FakeFrame frame;
    SegYDiskState segY;
};
