#include "box_run_fixture.h"
#include "diagnostics/instrument_tests/test_tapes.h"
#include "platform/drives.h"
#include "sim/tape/tape_drive_sim.h"
#include "storage/formats/record_files.h"
#include "storage/media/media_manager.h"
#include "storage/media/tape_drive_set.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <cmath>
#include <fmt/format.h>

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;
using testing::Pair;

namespace {

// What the boards and boxes were set to as a shot was triggered.
struct Seen {
    std::vector<unsigned> drive; // CDRV of each box
    bool autoSave = false;
    int stackLimit = 0;
    std::string frozen;           // F for a frozen channel, - for one that stacks
    int sharedSignal = 0;         // DEXT of the first box
    std::vector<int> driveSource; // DSRC of each box

    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    out << "{drive";
    for (unsigned word : seen.drive)
        out << ' ' << std::hex << word << std::dec;
    return out << ", save " << seen.autoSave << ", stack " << seen.stackLimit << ", " << seen.frozen << ", DEXT "
               << seen.sharedSignal << "}";
}

std::string Frozen(int stacking, int from, int channels)
{
    std::string text(static_cast<std::size_t>(channels), 'F');
    for (int channel = from; channel < from + stacking && channel < channels; ++channel)
        text[static_cast<std::size_t>(channel)] = '-';
    return text;
}

std::string Script(std::string_view lines)
{
    return "Acquisition checks\nTEST 1 GAIN\nDEBUG 0 0\nACQ_PARMS 250 0.128 0 FILTER_OUT FILTER_OUT 24\n"
           "ACTIVE_CHANNELS ALL\nSIGNAL_TYPE SINE 30.27 0.1\n" +
           std::string(lines);
}

class BoxAcquisitionTest : public BoxRunTest {
protected:
    explicit BoxAcquisitionTest(sim::TestBoxes::Options options = {.boxes = 1, .baudRate = 9600, .rackMount = false})
        : BoxRunTest(options)
    {
        onTrigger = [this] { Note(); };
    }

    void Note()
    {
        const ParamsSnapshot params = host.live.Snapshot();
        Seen now{.autoSave = params->m_bAutoSave, .stackLimit = params->m_nStackLim};
        for (int box = 0; box < boxCount; ++box) {
            now.drive.push_back(boxes.State(box).drive);
            now.driveSource.push_back(boxes.State(box).driveSource);
        }
        now.sharedSignal = boxes.State(0).external;
        for (int channel = 0; channel < params->m_nChannels; ++channel)
            now.frozen += params->m_iFreeze[channel] ? 'F' : '-';
        const std::lock_guard lock(mutex);
        seen.push_back(now);
    }

    std::vector<Seen> SeenShots()
    {
        const std::lock_guard lock(mutex);
        return seen;
    }

    std::vector<std::string> Log() { return frame.LogLines(); }

    int boxCount = 1;
    std::mutex mutex;
    std::vector<Seen> seen;
};

// Each line on its own, after a run that found one box.
TEST_F(BoxAcquisitionTest, AcqModeLinesSetTheStackLimitAndManner)
{
    auto driver = MakeBoxDriver(Script(""));
    ASSERT_TRUE(driver->RunScript());
    struct Case {
        std::string_view line;
        bool taken;
        std::string said; // the log line when taken, else the operator's message
        int stackLimit;
    };
    const Case cases[] = {
        {"ACQ_MODE 4 U", true, "!!! STACK LIMIT SET TO BE 4, ACQUIRING DATA SYSTEM BY SYSTEM\n", 4},
        {"ACQ_MODE 2 b", true, "!!! STACK LIMIT SET TO BE 2, ACQUIRING DATA BOARD BY BOARD\n", 2},
        {"ACQ_MODE 3", true, "!!! STACK LIMIT SET TO BE 3, \n", 3},
        {"ACQ_MODE 12 X", true, "!!! STACK LIMIT SET TO BE 12, \n", 12},
        {"ACQ_MODE", false, "TEST ABORTED: INVALID ACQ_MODE LINE IN TEST SCRIPT FILE", 12},
        {"ACQ_MODE U", false, "TEST ABORTED: INVALID ACQ_MODE LINE IN TEST SCRIPT FILE", 12},
        {"ACQ_MODE 0 B", false, "TEST ABORTED: INVALID ACQ_MODE LINE IN TEST SCRIPT FILE", 12},
    };
    for (const Case& c : cases) {
        frame.Clear();
        std::string out;
        EXPECT_EQ(driver->DispatchScriptLine(c.line, out), c.taken) << c.line;
        EXPECT_THAT(c.taken ? Log() : frame.Boxes(), Contains(c.said)) << c.line;
        EXPECT_EQ(host.live.Snapshot()->m_nStackLim, c.stackLimit) << c.line;
        if (c.taken) {
            EXPECT_EQ(out, std::string(c.line) + "\n");
        }
    }
    frame.Clear();
    host.boards.failing.insert("SetAutoSave");
    std::string out;
    EXPECT_FALSE(driver->DispatchScriptLine("ACQ_MODE 2", out));
    EXPECT_THAT(frame.Boxes(), Contains("TEST ABORTED: UNABLE TO SET SEISMOGRAPH(S) STACK LIMIT"));
    host.boards.failing.clear();
    driver->EndTest();
}

// With one box there is nothing to take in turn: the stack is four shots with the drive of the DRIVE line, and only
// the last is saved.
TEST_F(BoxAcquisitionTest, SystemBySystemOnASingleBoxStacksWithoutIt)
{
    auto driver = MakeBoxDriver(Script("DRIVE DIFF ODD\nACQ_MODE 4 U\nFILE 3\nANALYSIS GAIN\n"));
    ASSERT_TRUE(driver->RunScript()) << testing::PrintToString(frame.Boxes());
    EXPECT_THAT(Log(), Contains("!!! STACK LIMIT SET TO BE 4, ACQUIRING DATA SYSTEM BY SYSTEM\n"));
    const std::string stacking(24, '-');
    const Seen stacked{{0x5}, false, 4, stacking, 0, {1}};
    const Seen saved{{0x5}, true, 1, stacking, 0, {1}};
    EXPECT_THAT(SeenShots(), ElementsAre(stacked, stacked, stacked, saved));
    EXPECT_EQ(host.live.Snapshot()->m_nNextFileNum.Get(), 3) << "the saved shot takes the test's number";
    EXPECT_THAT(host.boards.Calls(), Not(Contains("SetFreezeChanls")));
    driver->EndTest();
}

// Four boards: the groups of channels 1-12, 13-24 and 25-32. The middle one is dead in the survey, and is skipped.
TEST_F(BoxAcquisitionTest, BoardByBoardStacksEachTestableGroupAloneAndSavesAfterTheLast)
{
    host.Resize(4);
    host.ChangeParams([](CParams& params) {
        for (int channel = 12; channel < 24; ++channel)
            params.m_iChanlMode[channel] = ChannelMode::Inactive;
        params.BuildDeadChannelList();
    });
    auto driver = MakeBoxDriver(Script("DRIVE DIFF ALL\nACQ_MODE 2 B\nFILE 7\nANALYSIS GAIN\n"));
    ASSERT_TRUE(driver->RunScript()) << testing::PrintToString(frame.Boxes());
    const Seen first{{0x3}, false, 2, Frozen(12, 0, 32), 0, {1}};
    const Seen third{{0x30}, false, 2, Frozen(8, 24, 32), 0, {1}};
    const Seen last{{0x30}, true, 1, Frozen(8, 24, 32), 0, {1}};
    EXPECT_THAT(SeenShots(), ElementsAre(first, first, third, last));
    // The next record drives and stacks every channel again.
    EXPECT_EQ(boxes.State(0).drive, 0x3FU);
    EXPECT_EQ(Frozen(32, 0, 32), [&] {
        std::string frozen;
        for (int channel = 0; channel < 32; ++channel)
            frozen += host.live.Snapshot()->m_iFreeze[channel] ? 'F' : '-';
        return frozen;
    }());
    driver->EndTest();
}

// A group that cannot be selected stops the run; it does not count as the last one done.
TEST_F(BoxAcquisitionTest, AFailedGroupSelectionStopsTheRunWithoutATrigger)
{
    host.boards.failing.insert("SetFreezeChanls");
    auto driver = MakeBoxDriver(Script("DRIVE DIFF ALL\nACQ_MODE 1 B\nFILE 2\nANALYSIS GAIN\n"));
    EXPECT_FALSE(driver->RunScript());
    EXPECT_THAT(frame.Boxes(), Contains("TEST ABORTED: CANNOT SET FREEZE CHANNELS ON SEISMOGRAPH(S)"));
    EXPECT_EQ(triggers, 0);
    host.boards.failing.clear();
    driver->EndTest();
}

// Two rack-mount boxes of 11 groups: the first drives channels 1-132, the second 133-144.
class ChainAcquisitionTest : public BoxAcquisitionTest {
protected:
    ChainAcquisitionTest() : BoxAcquisitionTest({.boxes = 2, .baudRate = 9600, .rackMount = true})
    {
        boxCount = 2;
        host.Resize(18);
    }
};

TEST_F(ChainAcquisitionTest, SystemBySystemDrivesOneBoxAtATimeOnTheSharedSignal)
{
    auto driver = MakeBoxDriver(Script("DRIVE DIFF ODD\nACQ_MODE 1 U\nFILE 4\nANALYSIS NOISE_FLOOR\n"));
    ASSERT_TRUE(driver->RunScript()) << testing::PrintToString(frame.Boxes());
    EXPECT_THAT(SeenShots(), ElementsAre(Seen{{0x155555, 0}, false, 1, Frozen(132, 0, 144), 1, {0, 0}},
                                         Seen{{0, 0x1}, true, 1, Frozen(12, 132, 144), 1, {0, 0}}));
    // Afterwards each box drives its own signal on the lines of the DRIVE step.
    EXPECT_EQ(boxes.State(0).external, 0);
    EXPECT_EQ(boxes.State(0).driveSource, 1);
    EXPECT_EQ(boxes.State(1).driveSource, 1);
    EXPECT_EQ(boxes.State(0).drive, 0x155555U);
    EXPECT_EQ(boxes.State(1).drive, 0x1U);
    driver->EndTest();
}

// A gain of a chain is taken once more at the next remark, with the first box's signal on the even lines of both.
TEST_F(ChainAcquisitionTest, AGainOfAChainIsRepeatedOnTheSharedSignal)
{
    const std::string before = Modes(*host.live.Snapshot());
    auto driver = MakeBoxDriver(Script("DRIVE DIFF ODD\nFILE 4\nANALYSIS GAIN\nREM done\n"));
    ASSERT_TRUE(driver->RunScript()) << testing::PrintToString(frame.Boxes());
    EXPECT_THAT(AnalysisScript(), HasSubstr("FILE 4\nANALYSIS GAIN\n"
                                            "ACTIVE_CHANNELS EVEN 1-264\nDRIVE DIFF EVEN 1-264\n"
                                            "FILE 504\nANALYSIS DO_FFT\nANALYSIS GAIN\nREM done\n"));
    const std::vector<Seen> shots = SeenShots();
    ASSERT_EQ(shots.size(), 2U);
    EXPECT_EQ(shots[0].drive, (std::vector<unsigned>{0x155555, 0x1}));
    EXPECT_EQ(shots[0].sharedSignal, 0);
    EXPECT_EQ(shots[1].drive, (std::vector<unsigned>{0x2AAAAA, 0x2}));
    EXPECT_EQ(shots[1].sharedSignal, 1);
    EXPECT_EQ(shots[1].driveSource, (std::vector<int>{0, 0}));
    EXPECT_EQ(boxes.State(0).external, 0);
    EXPECT_EQ(host.boards.activeSent.back(), before) << "the channels are as the run found them";
    driver->EndTest();
}

// The survey's saving, as far as a test record needs it: a shot with saving on is written under the next number, in
// the survey's format and never over another file, and the number moves on.
struct RetakeCase {
    FileType type;
    int stackLimit;
    int spoiledShot; // counted from 1: the box drifts during this record
};

class RetakeTest : public BoxAcquisitionTest, public testing::WithParamInterface<RetakeCase> {
protected:
    RetakeTest()
    {
        host.ChangeParams([](CParams& params) { params.m_fileType = GetParam().type; });
        onTrigger = [this] { Record(); };
    }

    void Record()
    {
        const int shot = triggers;
        // The box drifts through the record if it was told to before the trigger, and no more after.
        const bool drifting = TriggeredAt() < boxes.State(0).driftUntil;
        boxes.SetFault(shot + 1 == GetParam().spoiledShot ? sim::TestBoxes::Fault::Drifts
                                                          : sim::TestBoxes::Fault::None);
        const ParamsSnapshot params = host.live.Snapshot();
        if (!params->m_bAutoSave)
            return;
        const int number = params->m_nNextFileNum.Get();
        Save(*params, number, drifting ? 130 : 100);
        host.ChangeParams([number](CParams& change) {
            change.m_nNextFileNum = number + 1;
            change.m_bDoSegYReelHeader = false;
        });
    }

    // To the disk folder of the run, as the disk writer does.
    virtual void Save(const CParams& params, int number, float amplitude)
    {
        const WriteResult written = SaveToDisk(*Signal(params, amplitude), params.m_DiskPath, number, segY,
                                               {.startSegYFile = params.m_bDoSegYReelHeader.Get()});
        EXPECT_TRUE(written.Ok());
    }

    static std::unique_ptr<CSeisData> Signal(const CParams& params, float amplitude)
    {
        auto record = MakeTestRecord(4, 256, 250'000, [amplitude](int, int sample) {
            return static_cast<float>(amplitude * std::sin(0.2 * sample));
        });
        record->m_fileType = params.m_fileType;
        record->m_SegY.newFile = params.m_bDoSegYReelHeader.Get();
        return record;
    }

    static float Peak(const CSeisData& record)
    {
        const std::vector<float> trace = TraceOf(record, 0);
        return std::abs(*std::ranges::max_element(trace, {}, [](float v) { return std::abs(v); }));
    }

    SegYDiskState segY;
};

TEST_P(RetakeTest, ASpoiledRecordIsTakenAgainAndOneFileOfItsNumberKeepsTheSteadySignal)
{
    const RetakeCase& c = GetParam();
    if (c.spoiledShot == 1)
        boxes.SetFault(sim::TestBoxes::Fault::Drifts);
    auto driver =
        MakeBoxDriver(Script(fmt::format("DRIVE DIFF ODD\nACQ_MODE {}\nFILE 3\nANALYSIS GAIN\n", c.stackLimit)));
    ASSERT_TRUE(driver->RunScript()) << testing::PrintToString(frame.Boxes());
    EXPECT_EQ(triggers, c.stackLimit + 1);

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(CTestDriver::TestResultsFolder())))
        if (entry.path().filename().string().starts_with("3"))
            files.push_back(entry.path().filename().string());
    EXPECT_THAT(files, ElementsAre("3" + std::string(FileExtension(c.type))));
    if (files.size() == 1) {
        CSeisData record;
        record.m_fileType = c.type;
        ASSERT_EQ(ReadFromDisk(record, (ResolvePath(CTestDriver::TestResultsFolder()) / files[0]).string()), kIoOk);
        EXPECT_NEAR(Peak(record), 100, 1);
    }
    EXPECT_EQ(host.live.Snapshot()->m_nNextFileNum.Get(), 4);
    driver->EndTest();
}

INSTANTIATE_TEST_SUITE_P(Formats, RetakeTest,
                         testing::Values(RetakeCase{FileType::Seg2, 1, 1}, RetakeCase{FileType::SegD, 1, 1},
                                         RetakeCase{FileType::SegY, 1, 1}, RetakeCase{FileType::SegY, 2, 2},
                                         RetakeCase{FileType::Seg2, 2, 1}),
                         [](const testing::TestParamInfo<RetakeCase>& info) {
                             const char* format = info.param.type == FileType::Seg2   ? "Seg2"
                                                  : info.param.type == FileType::SegD ? "SegD"
                                                                                      : "SegY";
                             return fmt::format("{}Stack{}Shot{}", format, info.param.stackLimit,
                                                info.param.spoiledShot);
                         });

// One tape drive behind the media manager, to which the run's records go.
struct TapeRig {
    explicit TapeRig(FakeHost& host)
    {
        host.system.m_Tape.m_nDrives = 1;
        host.system.m_Tape.m_Slots[0] = {0, 0, 100, "HALVORN", "FILE"};
        EXPECT_TRUE(pool.CreateElements(12, 1024, 24));
        std::array<std::unique_ptr<CScsiDevice>, TapeDriveSet::kSlots> devices;
        devices[0] = std::make_unique<CScsiDevice>(std::make_unique<TapeCable>(drive), 0, 0);
        auto owned = std::make_unique<TapeDriveSet>(std::move(devices), host.live, host.system);
        set = owned.get();
        media = std::make_unique<CMediaManager>(pool, host.live, host.system, std::move(owned));
        EXPECT_TRUE(media->Init());
        // What the survey hands the media manager for the run.
        media->SetSaveToDisk(false);
        media->SetSaveToTape(true);
        tapes.emplace(*set, [this] { return media->GetPendingJobCount(); });
        host.tapes = &*tapes;
        host.ChangeParams([](CParams& params) {
            params.m_bSaveToTape = true;
            params.m_bSaveToDisk = false;
        });
    }

    SimulatedTapeDrive drive{TestHome() / "tape.bin"};
    DataElementPool pool;
    TapeDriveSet* set = nullptr;
    std::unique_ptr<CMediaManager> media;
    std::optional<DriveSetTestTapes> tapes;
};

// Two records, of which one is spoiled: the first file on the tape, or the one behind a good record.
class TapeRetakeTest : public RetakeTest {
protected:
    ~TapeRetakeTest() override { host.tapes = nullptr; }

    void Save(const CParams& params, int number, float amplitude) override
    {
        RecordHold element = rig.pool.AllocateDataElement(InUse::kTapeSaver);
        ASSERT_TRUE(element);
        const std::unique_ptr<CSeisData> signal = Signal(params, amplitude);
        CSeisData& record = *element;
        ASSERT_TRUE(record.Create(signal->m_nSamples, signal->m_nChannels));
        record.m_nChannels = signal->m_nChannels;
        record.m_nSamples = signal->m_nSamples;
        record.m_nSampleIntervalNs = signal->m_nSampleIntervalNs;
        record.UpdateSpectrumLayout();
        record.SetDataState(DataState::Unsaved);
        for (int trace = 0; trace < record.m_nChannels; ++trace) {
            record.m_ChannelFlags[trace] = signal->m_ChannelFlags[trace];
            record.m_StackCounts[trace] = 1;
            record.m_PreampGainsDb[trace] = 24;
            std::ranges::copy(signal->GetTraceData(trace), record.GetTraceData(trace).begin());
        }
        record.m_fileType = params.m_fileType;
        record.m_nFileNumber = number;
        record.m_SegY.newFile = params.m_bDoSegYReelHeader.Get();
        rig.media->SaveRecord(std::move(element), number);
    }

    // The file numbers on the tape, in order, with the peak of each record's first trace.
    std::vector<std::pair<int, int>> OnTape()
    {
        EXPECT_TRUE(Eventually([&] { return rig.media->GetPendingJobCount() == 0; }));
        EXPECT_EQ(rig.set->RewindTape(), kIoOk);
        std::vector<std::pair<int, int>> files;
        for (int i = 0; i < 5; ++i) {
            CSeisData record;
            record.m_fileType = GetParam().type;
            if (rig.set->ReadTapeFileRelative(record, 0, {}) != kIoOk)
                break;
            files.emplace_back(record.m_nFileNumber, static_cast<int>(std::lround(Peak(record))));
        }
        return files;
    }

    TapeRig rig{host};
};

TEST_P(TapeRetakeTest, ASpoiledRecordOnTapeIsWrittenOverAndTheGoodOneBeforeItStays)
{
    const RetakeCase& c = GetParam();
    if (c.spoiledShot == 1)
        boxes.SetFault(sim::TestBoxes::Fault::Drifts);
    auto driver = MakeBoxDriver(Script("DRIVE DIFF ODD\nFILE 2\nANALYSIS GAIN\nFILE 3\nANALYSIS GAIN\n"));
    ASSERT_TRUE(driver->RunScript()) << testing::PrintToString(frame.Boxes());
    EXPECT_THAT(Log(), Contains("TEST DATA SAVED TO TAPE\n"));
    EXPECT_EQ(triggers, 3);
    EXPECT_THAT(OnTape(), ElementsAre(Pair(2, 100), Pair(3, 100)));
    // The tape stays in the drive.
    frame.Answer({BoxAnswer::No, BoxAnswer::Yes});
    driver->EndTest();
    EXPECT_TRUE(rig.drive.HasTape());
}

INSTANTIATE_TEST_SUITE_P(Formats, TapeRetakeTest,
                         testing::Values(RetakeCase{FileType::Seg2, 1, 1}, RetakeCase{FileType::Seg2, 1, 2},
                                         RetakeCase{FileType::SegD, 1, 2}, RetakeCase{FileType::SegY, 1, 1},
                                         RetakeCase{FileType::SegY, 1, 2}),
                         [](const testing::TestParamInfo<RetakeCase>& info) {
                             const char* format = info.param.type == FileType::Seg2   ? "Seg2"
                                                  : info.param.type == FileType::SegD ? "SegD"
                                                                                      : "SegY";
                             return fmt::format("{}Shot{}", format, info.param.spoiledShot);
                         });

// A drive without a tape: the operator takes the disk instead, or gives up the run.
class TapeStorageTest : public BoxAcquisitionTest {
protected:
    ~TapeStorageTest() override { host.tapes = nullptr; }

    TapeRig rig{host};
};

TEST_F(TapeStorageTest, ADriveThatIsNotReadyGivesWayToTheDiskOrEndsTheRun)
{
    rig.drive.RemoveTape();
    const std::string folder = CTestDriver::TestResultsFolder();
    frame.Answer({BoxAnswer::Ignore});
    auto driver = MakeBoxDriver(Script(""));
    ASSERT_TRUE(driver->RunScript()) << testing::PrintToString(frame.Boxes());
    EXPECT_THAT(frame.Boxes(), Contains("WARNING: TAPE DRIVE IS NOT READY - IGNORE WILL SELECT SAVE TO DISK"));
    EXPECT_THAT(Log(), Contains(fmt::format("*** TAPE DRIVE NOT READY - TEST DATA SAVED TO DISK ({})\n", folder)));
    EXPECT_TRUE(host.live.Snapshot()->m_bSaveToDisk);
    EXPECT_FALSE(host.live.Snapshot()->m_bSaveToTape);
    EXPECT_EQ(host.live.Snapshot()->m_DiskPath, folder);
    driver->EndTest();
    EXPECT_TRUE(host.live.Snapshot()->m_bSaveToTape) << "the survey's tape switch is given back";

    frame.Clear();
    frame.Answer({BoxAnswer::Abort});
    driver = MakeBoxDriver(Script(""));
    EXPECT_FALSE(driver->RunScript());
    EXPECT_TRUE(driver->IsAborted());
    EXPECT_THAT(Log(), Contains("!!! AUTO TEST ABORTED BY USER !!!\n"));
    driver->EndTest();
}

} // namespace
