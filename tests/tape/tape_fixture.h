#pragma once

#include "platform/drives.h"
#include "sim/tape/tape_drive_sim.h"
#include "storage/formats/record_files.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"
#include "support/records/test_records.h"
#include "tape/document/record_io.h"
#include "tape/drives/tape_manager.h"
#include "tape/transfer/navigation_list.h"

#include <gmock/gmock.h>

#include <cmath>
#include <ctime>
#include <numbers>

// Records as a crew writes them, and simulated drives behind the tape program's drive list.
struct TapeFixture : testing::Test {
    static constexpr int kChannels = 24;
    static constexpr int kSamples = 1000;
    static constexpr int kIntervalNs = 500'000;
    static constexpr std::time_t kFirstShotTime = 1'700'000'000;

    // Trace k: 1000 (k + 1) sin(2 pi (10 + k) t) counts.
    static float Signal(int trace, int sample)
    {
        const double t = sample * kIntervalNs / 1e9;
        return static_cast<float>(1000.0 * (trace + 1) * std::sin(2 * std::numbers::pi * (10 + trace) * t));
    }

    static std::unique_ptr<CSeisData> MakeShot(FileType type, int fileNumber, int channels = kChannels,
                                               int samples = kSamples)
    {
        auto shot = MakeTestRecord(channels, samples, kIntervalNs, Signal);
        shot->m_fileType = type;
        shot->m_nFileNumber = fileNumber;
        // Shot n was fired at a fixed minute, so that two folders written a moment apart hold the same records.
        shot->m_TimeStamp = kFirstShotTime + std::time_t{60} * fileNumber;
        shot->m_SegD = {.format = 8058, .revision = 1};
        // A SEG-D revision 0 or SEG-Y file does not say; the tape program takes this for it.
        std::ranges::fill(shot->m_ScaleFactors, kTapeDefaultScale);
        return shot;
    }

    // Stored paths, under the test's own drive C:.
    static std::string Folder(const std::string& name)
    {
        const std::string stored = "C:\\" + name;
        std::filesystem::create_directories(ResolvePath(stored));
        return stored;
    }

    // Saves records first to last as the controller does; SEG-Y ones into one file, named after the first.
    static void WriteShots(const std::string& folder, FileType type, int first, int last, int channelsFrom = 0,
                           int moreChannels = 0)
    {
        SegYDiskState segY;
        for (int number = first; number <= last; ++number) {
            const int channels = channelsFrom && number >= channelsFrom ? kChannels + moreChannels : kChannels;
            auto shot = MakeShot(type, number, channels);
            shot->m_SegY.newFile = number == first;
            shot->m_SegY.reelName = std::to_string(first);
            ASSERT_TRUE(SaveToDisk(*shot, folder, number, segY).Ok());
        }
    }

    // A navigation list as a transfer cut off leaves it: `text` under its unfinished name, and none under its own.
    static void LeaveUnfinished(const std::filesystem::path& list, std::string_view text)
    {
        ASSERT_TRUE(WriteWholeFile(UnfinishedListPath(list), AsBytes(text)));
        std::filesystem::remove(list);
    }

    std::unique_ptr<CTapeManager> MakeDrives(int count)
    {
        std::vector<std::unique_ptr<CScsiDevice>> devices;
        for (int index = 0; index < count; ++index) {
            tapes.push_back(std::make_unique<SimulatedTapeDrive>(TestHome() / ("tape" + std::to_string(index))));
            devices.push_back(std::make_unique<CScsiDevice>(std::make_unique<TapeCable>(*tapes.back()), 0, 3 + index));
            EXPECT_TRUE(devices.back()->Inquiry());
        }
        return std::make_unique<CTapeManager>(std::move(devices));
    }

    // Reads every file of a tape from its start.
    static std::vector<std::unique_ptr<CSeisData>> ReadTape(TapeDevice& tape, FileType type)
    {
        std::vector<std::unique_ptr<CSeisData>> records;
        tape.Rewind();
        tape.ForgetTape();
        for (;;) {
            auto record = MakeTestRecord(1, 16);
            record->m_fileType = type;
            if (ReadTapeFileRelative(*record, tape, 0, TapeReadOptions()) != kIoOk)
                return records;
            records.push_back(std::move(record));
        }
    }

    // Each trace equal to the signal within a relative 4e-6 of its peak, rounded where the samples are integers.
    // `samples` is what the record holds: SEG-D revision 0 records run to a whole 512 ms, with zeros after the signal.
    static void ExpectSignal(const CSeisData& record, bool integer = false, int channels = kChannels,
                             int samples = kSamples)
    {
        ASSERT_EQ(record.m_nChannels, channels);
        ASSERT_EQ(record.m_nSamples, samples);
        for (int trace = 0; trace < channels; ++trace) {
            const auto data = record.GetTraceData(trace);
            const double tolerance = integer ? 0.5 : 4e-6 * 1000.0 * (trace + 1);
            for (int sample = 0; sample < kSamples; ++sample)
                ASSERT_NEAR(data[static_cast<std::size_t>(sample)], Signal(trace, sample), tolerance)
                    << "trace " << trace << " sample " << sample;
            for (int sample = kSamples; sample < samples; ++sample)
                ASSERT_EQ(data[static_cast<std::size_t>(sample)], 0.0f);
        }
    }

    // Block lengths of a tape, -1 for each file mark.
    std::vector<std::int64_t> Contents(int index) { return tapes[static_cast<std::size_t>(index)]->Contents(); }

    std::vector<std::unique_ptr<SimulatedTapeDrive>> tapes;
};
