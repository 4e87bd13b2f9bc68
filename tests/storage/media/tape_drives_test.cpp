#include "core/files/folders.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/scsi.h"
#include "platform/settings.h"
#include "sim/tape/tape_drive_sim.h"
#include "storage/formats/record_files.h"
#include "storage/media/media_manager.h"
#include "storage/media/tape_drive_set.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

#include <csignal>

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

std::vector<int> Range(int first, int last)
{
    std::vector<int> numbers;
    for (int number = first; number <= last; ++number)
        numbers.push_back(number);
    return numbers;
}

struct TapeDrivesTest : testing::Test {
    static constexpr int kElements = 16;
    static constexpr int kChannels = 4;
    static constexpr int kSamples = 500;

    explicit TapeDrivesTest(int elements = kElements)
    {
        EXPECT_TRUE(pool.CreateElements(elements, kSamples, kChannels));
        // The survey whose records these are.
        params.Live().m_LogFileName = "C:\\1000\\LINE1.LOG";
        system.m_Tape.m_nDrives = 4;
        for (int slot = 0; slot < 4; ++slot) {
            system.m_Tape.m_Slots[static_cast<std::size_t>(slot)] = {0, slot, 100, "HALVORN", "FILE"};
            drives.push_back(std::make_unique<SimulatedTapeDrive>(TapeFile(slot)));
        }
    }

    static std::filesystem::path TapeFile(int slot) { return TestHome() / ("tape" + std::to_string(slot) + ".bin"); }

    // Slots whose drive has no tape at the start.
    void Start(std::initializer_list<int> empty = {}, FileType type = FileType::Seg2)
    {
        params.Live().m_fileType = type;
        params.Publish();
        for (int slot : empty)
            drives[static_cast<std::size_t>(slot)]->RemoveTape();
        std::array<std::unique_ptr<CScsiDevice>, 4> devices;
        for (int slot = 0; slot < 4; ++slot)
            devices[static_cast<std::size_t>(slot)] = std::make_unique<CScsiDevice>(
                std::make_unique<TapeCable>(*drives[static_cast<std::size_t>(slot)]), 0, slot);
        auto owned = std::make_unique<TapeDriveSet>(std::move(devices), params, system);
        set = owned.get();
        media = std::make_unique<CMediaManager>(pool, params, system, std::move(owned));
        ASSERT_TRUE(media->Init());
        media->SetSaveToDisk(false);
        media->SetSaveToTape(true);
    }

    // The status thread's look, without waiting for it.
    void Poll()
    {
        set->PollDrives();
        set->PollDrives();
        media->WakeTapeWorker();
    }

    // A SEG-Y record continues the reel on the tape unless it asks for a new one, as the first after a new set-up does.
    void Shoot(int fileNumber, bool newSegYReel = true)
    {
        RecordHold element;
        ASSERT_TRUE(Eventually([&] { return bool(element = pool.AllocateDataElement(InUse::kTapeSaver)); }));
        const auto shot = MakeTestRecord(kChannels, kSamples, 250'000, [&](int trace, int sample) {
            return float(fileNumber * 1000 + trace + sample);
        });
        shot->m_fileType = params.Snapshot()->m_fileType;
        shot->m_SerialString = "GPS of shot " + std::to_string(fileNumber);
        shot->m_SegY.newFile = newSegYReel;
        EXPECT_TRUE(shot->CopyTo(*element));
        media->SaveRecord(std::move(element), fileNumber);
    }

    // SEG-Y records after the first continue its reel unless `newSegYReels`.
    void ShootAll(int first, int last, bool newSegYReels = true)
    {
        for (int file = first; file <= last; ++file)
            Shoot(file, newSegYReels || file == first);
        ASSERT_TRUE(Eventually([&] { return media->GetPendingJobCount() == 0; }));
    }

    // What a fresh drive reads from the tape of a slot, from its start.
    std::vector<int> FilesOnTape(int slot, std::optional<FileType> type = {})
    {
        SimulatedTapeDrive& drive = *drives[static_cast<std::size_t>(slot)];
        if (!drive.HasTape())
            drive.LoadTape();
        CScsiDevice device(std::make_unique<TapeCable>(drive), 0, slot);
        // Hears of the new tape.
        static_cast<void>(device.TestUnitReady());
        EXPECT_EQ(device.Rewind(), kIoOk);
        auto record = MakeTestRecord(2, 16, 1'000'000);
        record->m_fileType = type.value_or(params.Snapshot()->m_fileType);
        std::vector<int> files;
        while (ReadTapeFileRelative(*record, device, 0) == kIoOk) {
            files.push_back(record->m_nFileNumber);
            EXPECT_NEAR(record->GetTraceData(0)[0], float(record->m_nFileNumber * 1000), 0.01f);
            if (record->m_fileType != FileType::SegY) {
                EXPECT_EQ(record->m_SerialString, "GPS of shot " + std::to_string(record->m_nFileNumber));
            }
        }
        return files;
    }

    std::vector<std::string> SavedLines()
    {
        std::vector<std::string> saved;
        for (const std::string& line : frame.LogLines())
            if (line.find("SAVED to TAPE") != std::string::npos)
                saved.push_back(line);
        return saved;
    }

    std::vector<std::string> Alarms() { return frame.Texts<FrameMsg::AlarmWarning>(); }

    // Records 1 to 3 make one reel on the tape, 4 asks for a new one, and 5 continues that. They wait for the tape
    // in their elements or, with few elements, as files of their own in the not-saved folder.
    void ExpectSegYRecordsToContinueTheReel()
    {
        constexpr std::int64_t kTrace = 240 + 4 * kSamples;
        std::vector<std::int64_t> expected;
        for (int file = 1; file <= 5; ++file) {
            if (file == 4)
                expected.push_back(-1); // a file mark
            if (file == 1 || file == 4)
                expected.insert(expected.end(), {3200, 400});
            expected.insert(expected.end(), kChannels, kTrace);
        }
        Start({0, 1, 2, 3}, FileType::SegY);
        for (int file = 1; file <= 5; ++file)
            Shoot(file, file == 1 || file == 4);
        drives[0]->LoadBlankTape();
        ASSERT_TRUE(Eventually([&] {
            Poll();
            return media->GetPendingJobCount() == 0;
        }));
        media.reset();
        std::vector<std::int64_t> contents = drives[0]->Contents();
        ASSERT_GE(contents.size(), expected.size());
        contents.resize(expected.size());
        EXPECT_EQ(contents, expected);
        EXPECT_THAT(FilesOnTape(0), ElementsAreArray(Range(1, 5)));
    }

    FakeFrame frame;
    DataElementPool pool;
    LiveParams params;
    CInitInfo system;
    std::vector<std::unique_ptr<SimulatedTapeDrive>> drives;
    TapeDriveSet* set = nullptr;
    std::unique_ptr<CMediaManager> media;
};

} // namespace

TEST_F(TapeDrivesTest, AFullTapeHandsOverToTheNextDrive)
{
    Start({1, 3});
    ASSERT_EQ(set->Drive(0).State(), TapeState::Ready);
    ASSERT_EQ(set->Drive(1).State(), TapeState::Empty);
    ShootAll(1, 1);
    const std::int64_t fileBlocks = set->Drive(0).UsedBlocks();
    ASSERT_GT(fileBlocks, 0);
    // Room for two files more; the third leaves less than a file, which closes the tape.
    set->Drive(0).SetCapacity(fileBlocks * 3 + fileBlocks / 2);
    ShootAll(2, 5);

    EXPECT_THAT(FilesOnTape(0), ElementsAre(1, 2, 3));
    EXPECT_THAT(FilesOnTape(2), ElementsAre(4, 5));
    EXPECT_EQ(set->Drive(0).State(), TapeState::Ejected);
    EXPECT_THAT(frame.LogLines(), Contains("Tape 100 has been filled.\n"));
    EXPECT_THAT(SavedLines(), Contains(HasSubstr("SAVED to TAPE Lbl 100 Scid 0\n")));
    EXPECT_THAT(SavedLines(), Contains(HasSubstr("SAVED to TAPE Lbl 101 Scid 2\n")));
    EXPECT_THAT(Alarms(), Contains(HasSubstr("Tape almost full - other drive ready?")));
}

TEST_F(TapeDrivesTest, AFailedWriteKeepsTheRecordForTheNextTape)
{
    Start({1, 2, 3});
    ShootAll(1, 2);
    drives[0]->InjectFault({.opcode = 0x0A, .after = 1});
    Shoot(3);
    // The tape is unloaded first; the log line and then the alarm follow it.
    ASSERT_TRUE(Eventually([&] { return testing::Value(Alarms(), Contains(HasSubstr("data left in buffer"))); }));
    EXPECT_EQ(set->Drive(0).State(), TapeState::Ejected);
    EXPECT_THAT(frame.LogLines(), Contains(HasSubstr("*** TAPE ERROR")));
    EXPECT_THAT(frame.LogLines(), Contains(HasSubstr("- FILE 3 LEFT IN BUFFER\n")));
    EXPECT_THAT(Alarms(), Contains(HasSubstr("Tape not ready - data left in buffer.")));
    EXPECT_EQ(media->GetPendingJobCount(), 1);
    EXPECT_FALSE(drives[0]->HasTape());

    // Another tape in drive 2; the waiting record and the next ones go there, in order.
    drives[2]->LoadBlankTape();
    Poll();
    ShootAll(4, 5);
    ASSERT_TRUE(Eventually([&] {
        Poll();
        return media->GetPendingJobCount() == 0;
    }));
    EXPECT_THAT(FilesOnTape(2), ElementsAre(3, 4, 5));
    EXPECT_THAT(SavedLines(), Contains(HasSubstr("Lbl 101 Scid 2")));
}

// Files read back in the middle of a tape, then the tape ejected and loaded again: nothing behind the read is lost, and
// new files go behind the last one.
TEST_F(TapeDrivesTest, ReadingInTheMiddleDestroysNothing)
{
    for (const FileType type : {FileType::Seg2, FileType::SegD, FileType::SegY}) {
        SCOPED_TRACE(int(type));
        drives[0] = std::make_unique<SimulatedTapeDrive>(TestHome() / fmt::format("reread{}.bin", int(type)));
        frame.Clear();
        Start({1, 2, 3}, type);
        ShootAll(1, 10, false);

        auto record = MakeTestRecord(2, 16, 1'000'000);
        record->m_fileType = type;
        ASSERT_EQ(set->ReadTapeFileByNumber(*record, 2, true, {}), kIoOk);
        EXPECT_EQ(record->m_nFileNumber, 2);
        EXPECT_EQ(set->Drive(0).State(), TapeState::Reading);
        Shoot(11, false);
        ASSERT_TRUE(Eventually([&] { return media->GetPendingJobCount() == 0; }));
        ASSERT_EQ(set->ReadTapeFileByNumber(*record, 2, true, {}), kIoOk);
        set->EjectTapes(true);
        EXPECT_EQ(set->Drive(0).State(), TapeState::Ejected);

        // Loaded again and appended to.
        system.m_Tape.m_bCheckTapes = true;
        frame.Answer({BoxAnswer::No});
        drives[0]->LoadTape();
        Poll();
        EXPECT_THAT(frame.Boxes(), Contains(HasSubstr("Do you wish to overwrite it?")));
        ShootAll(12, 12);
        ASSERT_TRUE(Eventually([&] {
            Poll();
            return media->GetPendingJobCount() == 0;
        }));
        EXPECT_THAT(FilesOnTape(0), ElementsAreArray(Range(1, 12)));
        media.reset();
        system.m_Tape.m_bCheckTapes = false;
    }
}

// The tape's type is compared with the survey's before the tape is appended to. A tape loaded at the start waits for
// the survey to open before the operator is asked: until then the parameter set is the start-up defaults', SEG-2,
// which say nothing of the survey.
TEST_F(TapeDrivesTest, AppendingRefusesATapeOfAnotherFormat)
{
    Start({1, 2, 3}, FileType::SegD);
    ShootAll(1, 2);
    set->EjectTapes(true);
    media.reset();

    const std::string refusal = "UNABLE TO MIX FILE TYPES ON ONE TAPE. \nTAPE (Scid 0) CONTAINS SEG-D DATA.";
    struct Case {
        const char* name;
        bool openAtLoad;
        FileType survey;
        bool refused;
    };
    const Case cases[] = {
        {"a SEG-2 survey open as the tape is loaded", true, FileType::Seg2, true},
        {"its own SEG-D survey, opened after the start", false, FileType::SegD, false},
        {"a SEG-2 survey, opened after the start", false, FileType::Seg2, true},
    };
    system.m_Tape.m_bCheckTapes = true;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        frame.Clear();
        frame.Answer({BoxAnswer::No}); // append
        drives[0]->LoadTape();
        params.Live().m_LogFileName = test.openAtLoad ? "C:\\1000\\LINE1.LOG" : "";
        Start({1, 2, 3}, FileType::Seg2);
        if (!test.openAtLoad) {
            Poll();
            EXPECT_THAT(frame.Boxes(), IsEmpty()) << "no survey to compare with yet, so nothing to ask";
            EXPECT_EQ(set->Drive(0).Format(), TapeFormat::New);
            params.Live().m_LogFileName = "C:\\1000\\LINE1.LOG";
            params.Live().m_fileType = test.survey;
            params.Publish();
        }
        Poll();
        EXPECT_TRUE(Eventually([&] { return !drives[0]->HasTape() || set->Drive(0).Format() != TapeFormat::New; }));
        EXPECT_EQ(std::ranges::count(frame.Boxes(), refusal), test.refused ? 1 : 0);
        EXPECT_THAT(frame.Boxes(), Contains(HasSubstr("APPEND TO")).Times(test.refused ? 0 : 1))
            << "a tape of another type is refused before it is appended to";
        EXPECT_EQ(drives[0]->HasTape(), !test.refused);
        EXPECT_EQ(set->TapeFormatToRead(), test.refused ? TapeFormat::New : TapeFormat::SegD);
        media.reset();
        EXPECT_THAT(FilesOnTape(0, FileType::SegD), ElementsAre(1, 2)) << "the tape was left as it was";
    }
}

// A survey that changed its file type since the tape was begun sends its records to another tape, never onto this one.
TEST_F(TapeDrivesTest, ARecordOfAnotherTypeWaitsForAnotherTape)
{
    Start({1, 2, 3});
    ShootAll(1, 2);
    params.Live().m_fileType = FileType::SegD;
    params.Publish();
    Shoot(3);
    ASSERT_TRUE(Eventually([&] { return set->Drive(0).State() == TapeState::Ejected; }));
    EXPECT_THAT(frame.Boxes(), Contains("UNABLE TO MIX FILE TYPES ON ONE TAPE. \nTAPE (Scid 0) CONTAINS SEG-2 DATA."));
    EXPECT_EQ(media->GetPendingJobCount(), 1);

    drives[2]->LoadBlankTape();
    ASSERT_TRUE(Eventually([&] {
        Poll();
        return media->GetPendingJobCount() == 0;
    }));
    media.reset();
    EXPECT_THAT(FilesOnTape(0, FileType::Seg2), ElementsAre(1, 2));
    EXPECT_THAT(FilesOnTape(2, FileType::SegD), ElementsAre(3));
}

TEST_F(TapeDrivesTest, ABlankTapeIsWrittenFromItsStartWithoutAQuestion)
{
    system.m_Tape.m_bCheckTapes = true;
    Start({1, 2, 3}, FileType::SegY);
    ShootAll(1, 3);
    EXPECT_THAT(frame.Boxes(), Not(Contains(HasSubstr("not blank"))));
    // A SEG-Y reel begins at the start of the tape, with no empty file before it.
    const auto contents = drives[0]->Contents();
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(contents.front(), 3200);
}

TEST_F(TapeDrivesTest, SegYRecordsContinueTheReelOnTape)
{
    ExpectSegYRecordsToContinueTheReel();
}

TEST_F(TapeDrivesTest, ThePairWritesEveryFileOnBothTapes)
{
    system.m_Tape.m_bDualTapeWriteEnabled = true;
    Start({0, 1});
    ShootAll(1, 3);
    EXPECT_EQ(set->CurrentIndex(), 2);
    EXPECT_EQ(set->DualIndex(), 3);
    EXPECT_THAT(FilesOnTape(2), ElementsAre(1, 2, 3));
    EXPECT_THAT(FilesOnTape(3), ElementsAre(1, 2, 3));
    EXPECT_EQ(SavedLines().size(), 3u) << "each file is logged once";
    EXPECT_THAT(SavedLines(), Contains(HasSubstr("SAVED to TAPE Lbl 100 Scid 2&3\n")));
}

TEST_F(TapeDrivesTest, AFailureOnOneTapeOfThePairEjectsBoth)
{
    system.m_Tape.m_bDualTapeWriteEnabled = true;
    Start({2, 3});
    ShootAll(1, 2);
    drives[1]->InjectFault({.opcode = 0x0A});
    Shoot(3);
    // Both tapes are unloaded before the alarm is raised.
    ASSERT_TRUE(Eventually([&] { return testing::Value(Alarms(), Contains(HasSubstr("data left in buffer"))); }));
    EXPECT_EQ(set->Drive(0).State(), TapeState::Ejected);
    EXPECT_EQ(set->Drive(1).State(), TapeState::Ejected);
    EXPECT_EQ(media->GetPendingJobCount(), 1);
    EXPECT_THAT(Alarms(), Contains(HasSubstr("Tape (Scid 1) not ready - data left in buffer.")));

    // New tapes: both get the next label and the waiting file.
    drives[0]->LoadBlankTape();
    drives[1]->LoadBlankTape();
    ASSERT_TRUE(Eventually([&] {
        Poll();
        return media->GetPendingJobCount() == 0;
    }));
    EXPECT_THAT(FilesOnTape(0), ElementsAre(3));
    EXPECT_THAT(FilesOnTape(1), ElementsAre(3));
    EXPECT_THAT(SavedLines(), Contains(HasSubstr("SAVED to TAPE Lbl 101 Scid 0&1\n")));
}

// Reading in dual mode moves the partner too; its next write goes behind its data, not into its middle.
TEST_F(TapeDrivesTest, ThePartnerFollowsAReadAndKeepsItsData)
{
    system.m_Tape.m_bDualTapeWriteEnabled = true;
    Start({2, 3});
    ShootAll(1, 6);
    auto record = MakeTestRecord(2, 16, 1'000'000);
    record->m_fileType = FileType::Seg2;
    ASSERT_EQ(set->RewindTape(), kIoOk);
    ASSERT_EQ(set->RewindDualTape(), kIoOk);
    for (int read = 0; read < 2; ++read)
        ASSERT_EQ(set->ReadTapeFileRelative(*record, 0, {}), kIoOk);
    EXPECT_EQ(record->m_nFileNumber, 2);
    EXPECT_EQ(set->Drive(1).State(), TapeState::Reading);
    ShootAll(7, 7);
    EXPECT_THAT(FilesOnTape(0), ElementsAreArray(Range(1, 7)));
    EXPECT_THAT(FilesOnTape(1), ElementsAreArray(Range(1, 7)));
}

TEST_F(TapeDrivesTest, UsageAndFilesLeftFollowTheWrites)
{
    system.m_Tape.m_Slots[0].m_nDriveSize = 20'000;
    Start({1, 2, 3});
    CTapeDrive& drive = set->Drive(0);
    ASSERT_EQ(drive.RemainingBlocks(), 40'960'000);
    for (int file = 0; file < 10; ++file)
        drive.Account(std::int64_t{20'480} * 512);
    frame.Messages();
    std::vector<FrameMsg::TapeStatus> usage, left;
    for (const auto& status : frame.All<FrameMsg::TapeStatus>()) {
        if (status.row == 0 && status.field == TapeStatusField::DriveUsage)
            usage.push_back(status);
        if (status.row == 0 && status.field == TapeStatusField::FilesLeft)
            left.push_back(status);
    }
    ASSERT_FALSE(usage.empty());
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(usage.back().number, 5);
    EXPECT_EQ(left.back().number, 1990);
}

TEST_F(TapeDrivesTest, APairTakesTheSmallerCapacity)
{
    system.m_Tape.m_bDualTapeWriteEnabled = true;
    system.m_Tape.m_Slots[0].m_nDriveSize = 300;
    system.m_Tape.m_Slots[1].m_nDriveSize = 200;
    system.m_Tape.m_Slots[2].m_nDriveSize = 50;
    system.m_Tape.m_Slots[3].m_nDriveSize = 80;
    Start();
    EXPECT_EQ(set->Drive(0).RemainingBlocks(), 200 * 2048);
    EXPECT_EQ(set->Drive(1).RemainingBlocks(), 200 * 2048);
    EXPECT_EQ(set->Drive(2).RemainingBlocks(), 50 * 2048);
    EXPECT_EQ(set->Drive(3).RemainingBlocks(), 50 * 2048);
}

TEST_F(TapeDrivesTest, APulledTapeIsLetGo)
{
    Start({1, 2, 3});
    ShootAll(1, 1);
    EXPECT_EQ(set->Drive(0).State(), TapeState::Active);
    drives[0]->RemoveTape();
    set->PollDrives();
    EXPECT_EQ(set->Drive(0).State(), TapeState::Ejected);
    EXPECT_EQ(set->CurrentIndex(), -1);
    Shoot(2);
    EXPECT_TRUE(Eventually([&] {
        const auto lines = frame.LogLines();
        return std::ranges::count(lines, "*** NO DRIVE AVAILABLE - FILE 2 LEFT IN BUFFER\n") == 1;
    }));
    EXPECT_EQ(media->GetPendingJobCount(), 1);
}

// Read back to file 2 by skipping backward, write one more, read file 2 again, eject, reload and append: both tapes of
// the pair keep every file.
TEST_F(TapeDrivesTest, BothTapesOfAPairKeepEveryFileThroughReadsAndEjects)
{
    system.m_Tape.m_bDualTapeWriteEnabled = true;
    Start({2, 3});
    ShootAll(1, 10);
    auto record = MakeTestRecord(2, 16, 1'000'000);
    record->m_fileType = FileType::Seg2;
    ASSERT_EQ(set->ReadTapeFileRelative(*record, -10, {}), kIoOk);
    EXPECT_EQ(record->m_nFileNumber, 2);
    ShootAll(11, 11);
    ASSERT_EQ(set->ReadTapeFileRelative(*record, -11, {}), kIoOk);
    EXPECT_EQ(record->m_nFileNumber, 2);
    set->EjectTapes(true);

    system.m_Tape.m_bCheckTapes = true;
    frame.Answer({BoxAnswer::No, BoxAnswer::No});
    drives[0]->LoadTape();
    drives[1]->LoadTape();
    Poll();
    ShootAll(12, 12);
    media.reset();
    EXPECT_THAT(FilesOnTape(0), ElementsAreArray(Range(1, 12)));
    EXPECT_THAT(FilesOnTape(1), ElementsAreArray(Range(1, 12)));
}

// After a start no drive is chosen until a file is written. The reads go to the tape that holds records, and the first
// file written behind them takes the next label, not the read.
TEST_F(TapeDrivesTest, AfterARestartTheReadsGoToTheTapeThatHoldsRecords)
{
    for (const bool dual : {false, true}) {
        SCOPED_TRACE(dual ? "dual" : "single");
        for (int slot = 0; slot < 2; ++slot)
            drives[static_cast<std::size_t>(slot)] =
                std::make_unique<SimulatedTapeDrive>(TestHome() / fmt::format("restart{}{}.bin", dual, slot));
        system.m_Tape.m_bDualTapeWriteEnabled = dual;
        system.m_Tape.m_bCheckTapes = false;
        params.Live().m_nTapeLabel = 100;
        frame.Clear();
        Start({2, 3});
        EXPECT_EQ(set->SelectTapeToRead(), TapeFormat::New) << "a blank tape holds nothing to read";
        EXPECT_FALSE(set->HasSelection());
        ShootAll(1, 3);
        set->EjectTapes(true);
        media.reset();

        system.m_Tape.m_bCheckTapes = true;
        frame.Answer({BoxAnswer::No, BoxAnswer::No});
        for (int slot = 0; slot < 2; ++slot)
            drives[static_cast<std::size_t>(slot)]->LoadTape();
        Start({2, 3});
        ASSERT_FALSE(set->HasSelection());
        EXPECT_EQ(set->TapeFormatToRead(), TapeFormat::Seg2);
        EXPECT_FALSE(set->HasSelection()) << "only looked at";
        EXPECT_EQ(set->SelectTapeToRead(), TapeFormat::Seg2);
        EXPECT_EQ(set->CurrentIndex(), 0);
        EXPECT_EQ(set->DualIndex(), dual ? 1 : -1);
        auto record = MakeTestRecord(2, 16, 1'000'000);
        record->m_fileType = FileType::Seg2;
        ASSERT_EQ(set->ReadTapeFileRelative(*record, -3, {}), kIoOk);
        EXPECT_EQ(record->m_nFileNumber, 2);
        EXPECT_EQ(params.Snapshot()->m_nTapeLabel, 101) << "a read takes no label";

        frame.Clear();
        ShootAll(4, 4);
        EXPECT_THAT(SavedLines(), ElementsAre(HasSubstr(dual ? "Lbl 101 Scid 0&1" : "Lbl 101 Scid 0\n")));
        media.reset();
        EXPECT_THAT(FilesOnTape(0), ElementsAreArray(Range(1, 4)));
        if (dual) {
            EXPECT_THAT(FilesOnTape(1), ElementsAreArray(Range(1, 4)));
        }
    }
}

// The instrument tests ask for a fresh tape; one that is overwritten starts again from its beginning.
TEST_F(TapeDrivesTest, AnInstrumentTestGetsAFreshTape)
{
    Start({1, 2, 3});
    int testRecords = 0;
    set->SetTestRecordHook([&] { ++testRecords; });
    ShootAll(1, 2);
    EXPECT_EQ(testRecords, 2);

    std::vector<std::string> status;
    frame.Answer({BoxAnswer::Yes});
    ASSERT_TRUE(set->PromptForTape([&](const std::string& line) { status.push_back(line); }));
    EXPECT_THAT(frame.Boxes(), Contains("Tape in drive 0 is not blank. Do you wish to overwrite it?"));
    EXPECT_THAT(status, ElementsAre("Rewinding tape, please wait...", "Waiting for tape drive ready..."));
    EXPECT_EQ(set->Drive(0).State(), TapeState::Active);
    EXPECT_EQ(set->Drive(0).UsedBlocks(), 0);
    ShootAll(3, 3);
    EXPECT_THAT(FilesOnTape(0), ElementsAre(3));
    EXPECT_EQ(testRecords, 3);
}

// The drive takes blocks into its buffer: a file whose blocks never left it is not saved, and goes to the next tape.
TEST_F(TapeDrivesTest, AFileCountsAsSavedOnlyOnceTheDriveHasFlushedIt)
{
    Start({1, 3});
    drives[0]->InjectFault({.opcode = 0x10, .after = 1}); // the file's own mark goes through, the flush fails
    Shoot(1);
    ASSERT_TRUE(Eventually([&] {
        Poll();
        return media->GetPendingJobCount() == 0;
    }));
    EXPECT_THAT(SavedLines(), ElementsAre(HasSubstr("SAVED to TAPE Lbl 101 Scid 2\n")));
    EXPECT_THAT(frame.LogLines(), Contains(HasSubstr("- FILE 1 LEFT IN BUFFER\n")));
    EXPECT_EQ(set->Drive(0).State(), TapeState::Ejected);
    EXPECT_THAT(FilesOnTape(2), ElementsAre(1));
}

// A tape that was read and cannot find the end of its data again takes no file in its middle: it is unloaded, and the
// file waits for another tape.
TEST_F(TapeDrivesTest, ATapeThatLosesItsEndOfDataIsUnloaded)
{
    Start({1, 3});
    ShootAll(1, 2);
    auto record = MakeTestRecord(2, 16, 1'000'000);
    record->m_fileType = FileType::Seg2;
    ASSERT_EQ(set->ReadTapeFileByNumber(*record, 1, true, {}), kIoOk);
    drives[0]->InjectFault({.opcode = 0x11, .senseKey = SimulatedTapeDrive::kMediumError});
    Shoot(3);
    ASSERT_TRUE(Eventually([&] {
        Poll();
        return media->GetPendingJobCount() == 0;
    }));
    EXPECT_EQ(set->Drive(0).State(), TapeState::Ejected);
    EXPECT_THAT(frame.LogLines(), Contains(HasSubstr("- FILE 3 LEFT IN BUFFER\n")));
    EXPECT_THAT(Alarms(), Contains(HasSubstr("Tape not ready - data left in buffer.")));
    EXPECT_THAT(FilesOnTape(0), ElementsAre(1, 2));
    EXPECT_THAT(FilesOnTape(2), ElementsAre(3));
}

// The way a running controller reaches a drive that another program serves: the settings name its socket.
TEST_F(TapeDrivesTest, ReachesADriveThatAnotherProgramServes)
{
    const auto socket = TestHome() / "drive.socket";
    const auto pid = StartProgram(BuildFolder() / "bin" / "tapesim",
                                  {"--tape", (TestHome() / "served.bin").string(), "--socket", socket.string()});
    ASSERT_TRUE(pid);
    const std::shared_ptr<void> stop(nullptr, [&](void*) { kill(*pid, SIGTERM); });
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(socket); }, 10s));
    TheSettings().Set("ScsiDevices", "0:5", socket.string());
    system.m_Tape.m_nDrives = 1;
    system.m_Tape.m_Slots[0] = {0, 5, 100, "HALVORN", "FILE"};
    std::vector<TapeDriveSlot> found;
    ASSERT_TRUE(Eventually([&] { return !(found = FindScsiTapeDrives()).empty(); }, 10s));
    EXPECT_EQ(found.front(), (TapeDriveSlot{0, 5, 0, "HALVORN", "FILE"}));

    auto drives = TapeDriveSet::Open(params, system);
    ASSERT_TRUE(drives);
    set = drives.get();
    media = std::make_unique<CMediaManager>(pool, params, system, std::move(drives));
    ASSERT_TRUE(media->Init());
    media->SetSaveToDisk(false);
    media->SetSaveToTape(true);
    ShootAll(1, 3);
    EXPECT_THAT(SavedLines(), Contains(HasSubstr("SAVED to TAPE Lbl 100 Scid 5\n")));
    media.reset();

    auto transport = OpenScsiDevice(socket);
    ASSERT_TRUE(transport);
    CScsiDevice device(std::move(transport), 0, 5);
    // Hears of the new tape.
    static_cast<void>(device.TestUnitReady());
    ASSERT_EQ(device.Rewind(), kIoOk);
    auto record = MakeTestRecord(2, 16, 1'000'000);
    record->m_fileType = FileType::Seg2;
    std::vector<int> files;
    while (ReadTapeFileRelative(*record, device, 0) == kIoOk)
        files.push_back(record->m_nFileNumber);
    EXPECT_THAT(files, ElementsAre(1, 2, 3));
}

// With 10 elements most records wait for a slow tape in the not-saved folder; a write error midway sends the rest to
// the other drive. Every record arrives once, in order, with its own GPS string, and the folder ends empty.
struct TapeDrivesWithFewElements : TapeDrivesTest {
    TapeDrivesWithFewElements() : TapeDrivesTest(10) {}
};

TEST_F(TapeDrivesWithFewElements, ASlowTapeWithAnErrorMidwayGetsEveryRecord)
{
    Start({1, 3});
    drives[0]->SetDelay(2ms);
    drives[0]->InjectFault({.opcode = 0x0A, .after = 40});
    for (int file = 1; file <= 30; ++file)
        Shoot(file);
    ASSERT_TRUE(Eventually([&] {
        Poll();
        return media->GetPendingJobCount() == 0;
    }));
    media.reset();
    std::vector<int> files = FilesOnTape(0);
    ASSERT_FALSE(files.empty());
    ASSERT_LT(files.size(), 30u) << "the error came midway";
    const std::vector<int> second = FilesOnTape(2);
    files.insert(files.end(), second.begin(), second.end());
    EXPECT_THAT(files, ElementsAreArray(Range(1, 30)));
    EXPECT_THAT(frame.ErrorLogLines(), Contains(HasSubstr("memory buffer queue full")));
    EXPECT_TRUE(std::filesystem::is_empty(ResolvePath(GetDataNotSavedFolder())));
}

TEST_F(TapeDrivesWithFewElements, SegYRecordsReadBackContinueTheReelOnTape)
{
    ExpectSegYRecordsToContinueTheReel();
    EXPECT_THAT(frame.ErrorLogLines(), Contains(HasSubstr("memory buffer queue full")));
}
