#include "core/files/folders.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "platform/drives.h"
#include "storage/formats/record_files.h"
#include "storage/media/media_manager.h"
#include "support/frame/fake_frame.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

#include <filesystem>

using testing::Contains;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

namespace fs = std::filesystem;

// Drives that keep what is written on them in memory, and can be told to be missing, slow or failing.
class FakeTapes : public TapeDrives {
public:
    struct Written {
        int fileNumber;
        std::string serialString;
        float firstSample;
        int sourceDepth;
        int lastReceiverDepth;
    };

    bool IsDualMode() const override { return false; }
    bool HaveWritten() const override { return false; }
    bool HasSelection() const override { return m_selected; }
    Selection SelectNextDrive() override
    {
        m_selected = ready.load();
        return m_selected ? Selection::NewTape : Selection::None;
    }
    bool IsSelectionLeaving() const override { return false; }
    bool IsSelectionBack() const override { return true; }
    Selection Recheck() override { return Selection::Selected; }
    Selection CheckSelected() override { return Selection::Selected; }

    bool WriteRecord(const CSeisData& record, int fileNumber, bool) override
    {
        std::this_thread::sleep_for(delay.load());
        if (failures > 0) {
            --failures;
            return false;
        }
        const std::lock_guard lock(m_lock);
        m_written.push_back({fileNumber, record.m_SerialString, record.GetTraceData(0)[0],
                             record.m_Crosswell.enabled ? record.m_Crosswell.sourceDepth : -1,
                             record.m_ReceiverDepths[record.m_nChannels - 1]});
        return true;
    }

    std::vector<Written> WrittenFiles()
    {
        const std::lock_guard lock(m_lock);
        return m_written;
    }

    std::atomic<bool> ready = true;
    std::atomic<int> failures = 0;
    std::atomic<std::chrono::milliseconds> delay = 0ms;

private:
    std::atomic<bool> m_selected = false;
    std::mutex m_lock;
    std::vector<Written> m_written;
};

struct MediaManagerTest : testing::Test {
    static constexpr int kElements = 16;
    static constexpr int kChannels = 4;
    static constexpr int kSamples = 500;

    MediaManagerTest()
    {
        EXPECT_TRUE(pool.CreateElements(kElements, kSamples, kChannels));
        fs::create_directories(ResolvePath(kFolder));
        // The disk-full alarm measures the machine's own disk; only a test that asks for it may hear it.
        params.Live().m_iMaxHardDiskFullInPercent = 101;
        params.Publish();
    }

    void Start(bool toDisk, bool toTape)
    {
        auto drives = std::make_unique<FakeTapes>();
        tapes = drives.get();
        media = std::make_unique<CMediaManager>(pool, params, system, std::move(drives));
        ASSERT_TRUE(media->Init());
        EXPECT_TRUE(media->SetDataDirectory(kFolder));
        media->SetSaveToDisk(toDisk);
        media->SetSaveToTape(toTape);
    }

    // Acquires one shot into a free element, as the shot router does, and hands it over.
    int Shoot(int fileNumber, FileType type = FileType::Seg2)
    {
        RecordHold element;
        EXPECT_TRUE(Eventually(
            [&] { return bool(element = pool.AllocateDataElement(InUse::kTapeSaver | InUse::kDiskSaver)); }));
        const auto shot = MakeTestRecord(kChannels, kSamples, 250'000, [&](int trace, int sample) {
            return float(fileNumber * 1000 + trace + sample);
        });
        shot->m_fileType = type;
        shot->m_SerialString = "GPS of shot " + std::to_string(fileNumber);
        EXPECT_TRUE(shot->CopyTo(*element));
        return media->SaveRecord(std::move(element), fileNumber);
    }

    bool AllFree() const
    {
        for (int index = 0; index < pool.Size(); ++index)
            if (pool.At(index).GetInUseFlags() != 0)
                return false;
        return true;
    }

    bool Settled() { return media->GetPendingJobCount() == 0 && media->WaitForDiskWrite(10s) && AllFree(); }

    static std::vector<std::string> FilesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(ResolvePath(folder)))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }

    std::vector<std::string> AlarmTexts() { return frame.Texts<FrameMsg::AlarmWarning>(); }
    void RecordsOnDiskStandInForTheirElements(FileType type);

    static constexpr const char* kFolder = "C:\\1000";
    FakeFrame frame;
    DataElementPool pool;
    LiveParams params;
    CInitInfo system;
    FakeTapes* tapes = nullptr;
    std::unique_ptr<CMediaManager> media;
};

TEST_F(MediaManagerTest, APracticeShotIsReportedAndReleased)
{
    Start(false, false);
    EXPECT_EQ(Shoot(5), CMediaManager::kStarted);
    EXPECT_TRUE(AllFree());
    EXPECT_THAT(frame.LogLines(), Contains("Practice shot, NOT SAVED\n"));
    EXPECT_THAT(AlarmTexts(), Contains(HasSubstr("Data not saved!!!")));
}

TEST_F(MediaManagerTest, TheDiskSaveIntervalPicksRecordsWithoutAlarm)
{
    params.Live().m_nDiskFileSaveInterval = 3;
    params.Publish();
    Start(true, false);
    media->SetDiskSaveInterval(3);
    for (int file = 1; file <= 6; ++file) {
        Shoot(file);
        ASSERT_TRUE(media->WaitForDiskWrite(10s));
    }
    ASSERT_TRUE(Eventually([&] { return Settled(); }));
    EXPECT_THAT(FilesIn(kFolder), ElementsAreArray({"3.dat", "6.dat"}));
    const auto statuses = frame.All<FrameMsg::LogLine>();
    EXPECT_EQ(std::ranges::count_if(statuses, [](const auto& line) { return line.text == "NOT SAVED\n"; }), 4);
    EXPECT_EQ(std::ranges::count_if(statuses, [](const auto& line) { return line.text.ends_with("KBytes SAVED \n"); }),
              2);
    EXPECT_THAT(AlarmTexts(), IsEmpty());
}

// A record that was meant for disk and goes nowhere raises the alarm, whatever stopped it.
TEST_F(MediaManagerTest, ARecordThatReachesNoDiskRaisesTheAlarm)
{
    Start(true, false);
    EXPECT_TRUE(media->SetDataDirectory(""));
    EXPECT_EQ(Shoot(1), CMediaManager::kNotStarted);
    EXPECT_THAT(frame.LogLines(), Contains("*** No data directory selected for saving file 1 \n"));
    EXPECT_THAT(AlarmTexts(), Contains(HasSubstr("Data not saved!!!")));
    EXPECT_TRUE(AllFree());

    // A record whose folder is gone stays unsaved.
    frame.Clear();
    EXPECT_TRUE(media->SetDataDirectory("C:\\gone"));
    RecordHold record = pool.AllocateDataElement(InUse::kDiskSaver);
    ASSERT_TRUE(record);
    EXPECT_TRUE(MakeTestRecord(kChannels, kSamples, 250'000)->CopyTo(*record));
    record->SetDataState(DataState::Unsaved);
    const int element = record.Index();
    media->SaveRecord(std::move(record), 2);
    ASSERT_TRUE(Eventually([&] { return Settled(); }));
    EXPECT_EQ(pool.At(element).GetDataState(), DataState::Unsaved);
    EXPECT_THAT(frame.LogLines(), Contains("*** NOT SAVED \n"));
    EXPECT_THAT(frame.LogLines(), Not(Contains(HasSubstr("KBytes SAVED"))));
    EXPECT_THAT(AlarmTexts(), Contains(HasSubstr("Data not saved!!!")));

    // A disk still busy with the record before.
    frame.Clear();
    EXPECT_TRUE(media->SetDataDirectory(kFolder));
    RecordHold first = pool.AllocateDataElement(InUse::kTapeSaver | InUse::kDiskSaver);
    ASSERT_TRUE(first);
    EXPECT_TRUE(MakeTestRecord(kChannels, kSamples, 250'000)->CopyTo(*first));
    first->m_fileType = FileType::Seg2;
    const CSeisData& writing = *first;
    {
        const auto held = writing.Lock(); // the writer waits for it
        ASSERT_EQ(media->SaveRecord(std::move(first), 3), CMediaManager::kStarted);
        EXPECT_EQ(Shoot(4), CMediaManager::kDiskBusy);
    }
    ASSERT_TRUE(Eventually([&] { return Settled(); }));
    EXPECT_THAT(frame.LogLines(), Contains("*** FILE 4 NOT SAVED TO DISK - DISK BUSY \n"));
    EXPECT_THAT(AlarmTexts(), Contains(HasSubstr("Data not saved!!!")));
    EXPECT_THAT(FilesIn(kFolder), ElementsAreArray({"3.dat"}));
}

// A record is marked saved by its writer once its file is whole, as the file that it was saved as; until then, and
// after a write that fails, it keeps the mark that it had. The windows hear of a mark that changes.
TEST_F(MediaManagerTest, ARecordIsMarkedSavedByItsWriterAndOnlyOnceItsFileIsWhole)
{
    Start(true, false);
    struct Case {
        const char* folder;
        DataState before;
        DataState after;
        const char* text;
    };
    for (const auto& [folder, before, after, text] :
         {Case{"C:\\gone", DataState::Unsaved, DataState::Unsaved, "UNSAVED STACKED DATA"},
          Case{"C:\\gone", DataState::ReadFromDisk, DataState::ReadFromDisk, "READ FROM FILE 7.DAT"},
          Case{kFolder, DataState::Unsaved, DataState::Saved, "SAVED AS FILE 20.DAT (STACKED DATA) "},
          Case{kFolder, DataState::ReadFromDisk, DataState::SavedAfterDiskRead,
               "SAVED AS FILE 20.DAT (STACKED DATA) "}}) {
        frame.Clear();
        RecordHold element = pool.AllocateDataElement(InUse::kTapeSaver | InUse::kDiskSaver);
        ASSERT_TRUE(element);
        EXPECT_TRUE(MakeTestRecord(kChannels, kSamples, 250'000)->CopyTo(*element));
        element->m_fileType = FileType::Seg2;
        element->m_nFileNumber = 7;
        element->SetDataState(before);
        const CSeisData& record = *element;
        EXPECT_TRUE(media->SetDataDirectory(folder));
        ASSERT_EQ(media->SaveRecord(std::move(element), 20), CMediaManager::kStarted);
        ASSERT_TRUE(Eventually([&] { return Settled(); }));
        EXPECT_EQ(record.GetDataState(), after) << folder;
        EXPECT_EQ(record.GetDataStateText(), text) << folder;
        EXPECT_EQ(frame.All<FrameMsg::SavedMarkChanged>().size(), before == after ? 0u : 1u) << folder;
    }
}

// A record that goes to tape alone is saved once it is on tape: while no drive takes it, it is unsaved.
TEST_F(MediaManagerTest, ARecordForTapeAloneIsMarkedSavedOnceOnTape)
{
    Start(false, true);
    tapes->ready = false;
    RecordHold element = pool.AllocateDataElement(InUse::kTapeSaver | InUse::kDiskSaver);
    ASSERT_TRUE(element);
    EXPECT_TRUE(MakeTestRecord(kChannels, kSamples, 250'000)->CopyTo(*element));
    element->m_fileType = FileType::Seg2;
    element->SetDataState(DataState::Unsaved);
    const CSeisData& record = *element;
    ASSERT_EQ(media->SaveRecord(std::move(element), 5), CMediaManager::kStarted);
    ASSERT_TRUE(Eventually([&] {
        return testing::Value(frame.LogLines(), Contains("*** NO DRIVE AVAILABLE - FILE 5 LEFT IN BUFFER\n"));
    }));
    EXPECT_EQ(record.GetDataState(), DataState::Unsaved);
    EXPECT_THAT(frame.All<FrameMsg::SavedMarkChanged>(), IsEmpty());

    tapes->ready = true;
    ASSERT_TRUE(Eventually([&] {
        media->WakeTapeWorker();
        return Settled();
    }));
    EXPECT_EQ(record.GetDataStateText(), "SAVED AS FILE 5.DAT (STACKED DATA) ");
    EXPECT_EQ(frame.All<FrameMsg::SavedMarkChanged>().size(), 1u);
}

// Records go into one SEG-Y file until it passes 1 GB; then the next shot is asked to begin a new one.
TEST_F(MediaManagerTest, ASegYFilePastItsLimitAsksForANewOne)
{
    params.Live().m_bDoSegYReelHeader = false;
    params.Publish();
    Start(true, false);
    const auto save = [&](int fileNumber, bool newFile) {
        RecordHold element = pool.AllocateDataElement(InUse::kTapeSaver | InUse::kDiskSaver);
        ASSERT_TRUE(element);
        EXPECT_TRUE(MakeTestRecord(kChannels, kSamples, 250'000)->CopyTo(*element));
        element->m_fileType = FileType::SegY;
        element->m_SegY.newFile = newFile;
        element->m_SegY.reelName = "1";
        ASSERT_EQ(media->SaveRecord(std::move(element), fileNumber), CMediaManager::kStarted);
        ASSERT_TRUE(media->WaitForDiskWrite(10s));
    };

    save(1, true);
    save(2, false);
    EXPECT_FALSE(params.Snapshot()->m_bDoSegYReelHeader);
    // Whole records of nothing, on a file system that keeps holes as holes.
    const fs::path reel = ResolvePath(std::string(kFolder) + "\\1.sgy");
    const std::uintmax_t record = (fs::file_size(reel) - 3600) / 2;
    fs::resize_file(reel, 3600 + (1'000'000'000 / record) * record);
    save(3, false);
    EXPECT_TRUE(params.Snapshot()->m_bDoSegYReelHeader);
    EXPECT_THAT(FilesIn(kFolder), ElementsAreArray({"1.sgy"})) << "the record that passed the limit went in still";
}

TEST_F(MediaManagerTest, TheDataFolderMayNotLeaveItsDrive)
{
    Start(true, false);
    EXPECT_FALSE(media->Tapes() == nullptr);
    for (const char* path : {"C:\\..\\etc", "C:\\a/b", ".."}) {
        EXPECT_FALSE(media->SetDataDirectory(path));
        EXPECT_EQ(media->GetDataDirectory(), kFolder) << path;
    }
}

// With 16 elements, 8 records wait in memory and the rest in the not-saved folder; a slow tape that fails once still
// gets every record, in order and with its own GPS string, and the spill folder ends empty.
TEST_F(MediaManagerTest, ASlowTapeGetsEveryRecordInOrder)
{
    Start(false, true);
    tapes->delay = 20ms;
    tapes->failures = 1;
    for (int file = 1; file <= 30; ++file) {
        EXPECT_EQ(Shoot(file), CMediaManager::kStarted);
        if (file == 15)
            media->WakeTapeWorker(); // the failed write waits for a wake-up, which the next record brings anyway
    }
    ASSERT_TRUE(Eventually([&] {
        media->WakeTapeWorker();
        return Settled();
    }));

    const auto written = tapes->WrittenFiles();
    ASSERT_EQ(written.size(), 30u);
    for (int file = 1; file <= 30; ++file) {
        const auto& record = written[static_cast<std::size_t>(file - 1)];
        EXPECT_EQ(record.fileNumber, file);
        EXPECT_EQ(record.serialString, "GPS of shot " + std::to_string(file));
        EXPECT_FLOAT_EQ(record.firstSample, float(file * 1000));
    }
    EXPECT_THAT(frame.ErrorLogLines(), Contains(HasSubstr("memory buffer queue full")));
    EXPECT_THAT(FilesIn(GetDataNotSavedFolder()), IsEmpty());
    EXPECT_THAT(AlarmTexts(), IsEmpty());
}

// Disk and tape both on: a spilled record comes back from its file in the data directory, which stays. A SEG-Y file
// holds no GPS string.
TEST_F(MediaManagerTest, ARecordOnDiskStandsInForItsElement)
{
    for (const FileType type : {FileType::SegD, FileType::SegY})
        RecordsOnDiskStandInForTheirElements(type);
}

void MediaManagerTest::RecordsOnDiskStandInForTheirElements(FileType type)
{
    SCOPED_TRACE(int(type));
    fs::remove_all(ResolvePath(kFolder));
    fs::create_directories(ResolvePath(kFolder));
    frame.Clear();
    Start(true, true);
    tapes->ready = false;
    for (int file = 1; file <= 10; ++file) {
        Shoot(file, type);
        ASSERT_TRUE(media->WaitForDiskWrite(10s));
    }
    EXPECT_THAT(frame.LogLines(), Contains("*** NO DRIVE AVAILABLE - FILE 1 LEFT IN BUFFER\n"));
    EXPECT_EQ(media->GetPendingJobCount(), 10);

    tapes->ready = true;
    media->WakeTapeWorker();
    ASSERT_TRUE(Eventually([&] { return Settled(); }));
    const auto written = tapes->WrittenFiles();
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written[9].fileNumber, 10);
    for (int file = 8; file <= 10; ++file) {
        const auto& record = written[static_cast<std::size_t>(file - 1)];
        EXPECT_EQ(record.fileNumber, file);
        EXPECT_FLOAT_EQ(record.firstSample, float(file * 1000));
        if (type != FileType::SegY) {
            EXPECT_EQ(record.serialString, "GPS of shot " + std::to_string(file));
        }
    }
    EXPECT_EQ(FilesIn(kFolder).size(), 10u);
}

// A record that waits in its SEG-Y file reaches tape while a save that appends to that file holds it under its
// temporary name: the file is moved aside here between the queueing and the read-back, as such a save leaves it.
TEST_F(MediaManagerTest, ARecordOnDiskReachesTapeWhileItsFileTakesAnother)
{
    Start(true, true);
    tapes->ready = false;
    for (int file = 1; file <= 10; ++file) {
        Shoot(file, FileType::SegY);
        ASSERT_TRUE(media->WaitForDiskWrite(10s));
    }
    const fs::path reel = ResolvePath(std::string(kFolder) + "\\9.sgy");
    fs::rename(reel, fs::path(reel) += ".partial");

    tapes->ready = true;
    ASSERT_TRUE(Eventually([&] {
        media->WakeTapeWorker();
        return Settled();
    }));
    const auto written = tapes->WrittenFiles();
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written[8].fileNumber, 9);
    EXPECT_FLOAT_EQ(written[8].firstSample, 9000.f);
    EXPECT_THAT(frame.LogLines(), Not(Contains(HasSubstr("NOT SAVED TO TAPE"))));
    EXPECT_THAT(AlarmTexts(), Not(Contains(HasSubstr("Data not saved"))));
}

// A crosswell record that waited on disk goes to tape with its depths.
TEST_F(MediaManagerTest, ACrosswellRecordKeepsItsDepthsOnDisk)
{
    params.Live().m_bCrosswellSurvey = true;
    params.Publish();
    Start(false, true);
    tapes->ready = false;
    for (int file = 1; file <= 10; ++file) {
        RecordHold element;
        ASSERT_TRUE(Eventually([&] { return bool(element = pool.AllocateDataElement(InUse::kTapeSaver)); }));
        const auto shot = MakeTestRecord(kChannels, kSamples, 250'000,
                                         [&](int trace, int sample) { return float(file * 1000 + trace + sample); });
        shot->m_fileType = FileType::SegY;
        shot->m_Crosswell = {.enabled = true, .sourceDepth = 100 * file};
        shot->m_ReceiverDepths[kChannels - 1] = 7000 + file;
        EXPECT_TRUE(shot->CopyTo(*element));
        ASSERT_EQ(media->SaveRecord(std::move(element), file), CMediaManager::kStarted);
        ASSERT_TRUE(media->WaitForDiskWrite(10s));
    }
    tapes->ready = true;
    media->WakeTapeWorker();
    ASSERT_TRUE(Eventually([&] { return Settled(); }));
    const auto written = tapes->WrittenFiles();
    ASSERT_EQ(written.size(), 10u);
    for (int file = 1; file <= 10; ++file) {
        const auto& record = written[static_cast<std::size_t>(file - 1)];
        EXPECT_EQ(record.fileNumber, file);
        EXPECT_EQ(record.sourceDepth, 100 * file) << file;
        EXPECT_EQ(record.lastReceiverDepth, 7000 + file) << file;
    }
}

TEST_F(MediaManagerTest, AFullBudgetMovesToTheNextDataDrive)
{
    CParams& live = params.Live();
    live.m_bDiskDriveSwitching = true;
    live.m_iDiskDriveNdx = 0;
    live.m_DiskDrive[0] = {.bEnabled = true, .DiskPath = "C:\\first", .nDiskSize = 1};
    live.m_DiskDrive[1] = {.bEnabled = true, .bIsLastDrive = true, .DiskPath = "C:\\second", .nDiskSize = 1};
    live.m_DiskDrive[0].fDiskSizeLeft = 0.01f;
    live.m_DiskDrive[1].fDiskSizeLeft = 0.01f;
    params.Publish();
    fs::create_directories(ResolvePath("C:\\first"));
    fs::create_directories(ResolvePath("C:\\second"));

    Start(true, false);
    EXPECT_TRUE(media->SetDataDirectory("C:\\first"));
    for (int file = 1; file <= 3; ++file) {
        Shoot(file);
        ASSERT_TRUE(media->WaitForDiskWrite(10s));
    }
    ASSERT_TRUE(Eventually([&] { return Settled(); }));
    EXPECT_THAT(FilesIn("C:\\first"), ElementsAreArray({"1.dat"}));
    EXPECT_THAT(FilesIn("C:\\second"), ElementsAreArray({"2.dat"}));
    EXPECT_EQ(params.Live().m_iDiskDriveNdx, 1);
    EXPECT_THAT(frame.LogLines(), Contains("*** Disk C:\\first has been filled. - switch to C:\\second\n"));
    EXPECT_THAT(
        frame.LogLines(),
        Contains("*** Disk C:\\second has been filled. - no next drive available, save to disk option disabled\n"));
    EXPECT_FALSE(media->IsSavingToDisk());
    EXPECT_THAT(frame.LogLines(), Contains("Practice shot, NOT SAVED\n"));
}

} // namespace
