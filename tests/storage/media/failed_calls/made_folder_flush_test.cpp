#include "model/params/live_params.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "storage/media/disk_writer.h"
#include "support/faults/failed_calls.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

// A disk writer alone, as the saver has it.
class MadeFolderFlush : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FailCallsHere({})) << "the call failer is not loaded";
        params.Live().m_iMaxHardDiskFullInPercent = 101; // the disk-full alarm measures the machine's own disk
        params.Publish();
        ASSERT_TRUE(pool.CreateElements(2, 256, 4));
        writer.SetSaveToDisk(true);
    }

    // The state that a record is left in once its save is done.
    DataState Save(int fileNumber)
    {
        RecordHold record = pool.AllocateDataElement(InUse::kDiskSaver);
        EXPECT_TRUE(MakeTestRecord(4, 256, 250'000)->CopyTo(*record));
        record->m_fileType = FileType::Seg2;
        record->SetDataState(DataState::Unsaved);
        const CSeisData& shot = *record;
        EXPECT_EQ(writer.Start({.record = std::move(record), .fileNumber = fileNumber}), DiskWriter::kStarted);
        EXPECT_TRUE(writer.Wait(60s));
        return shot.GetDataState();
    }

    FakeFrame frame;
    LiveParams params;
    DataElementPool pool;
    SaveQueue queue;
    DiskWriter writer{params, queue};
};

} // namespace

// A first day's data folder that was made but whose making could not be flushed into the drive's folder may vanish in
// a power cut, and every record in it: no record is called saved there until that flush is made again.
TEST_F(MadeFolderFlush, NoRecordIsSavedInAFolderWhoseMakingWasNotFlushed)
{
    const std::filesystem::path data = ResolvePath("C:\\day2");
    const std::filesystem::path drive = data.parent_path();
    ASSERT_TRUE(writer.SetDataDirectory("C:\\day2"));

    // The drive's folder holds the flushes of its folders too: the first that fails is that of the new folder's name.
    const std::vector<FailedCall> driveFlush = {{.kind = "fsync", .path = drive.string()}};
    std::error_code made;
    EXPECT_THAT(FailuresWhile(driveFlush, [&] { made = MakeFolder(data); }), Not(IsEmpty()));
    EXPECT_TRUE(made);
    ASSERT_TRUE(std::filesystem::is_directory(data));

    // While the flush fails again, the record is not saved, and the operator hears why.
    EXPECT_THAT(FailuresWhile(driveFlush, [&] { EXPECT_EQ(Save(1), DataState::Unsaved); }), Not(IsEmpty()));
    EXPECT_FALSE(std::filesystem::exists(data / "1.dat"));
    EXPECT_THAT(frame.LogLines(), Contains(HasSubstr("a folder made for them could not be flushed")));
    EXPECT_THAT(frame.LogLines(), Contains("*** NOT SAVED \n"));
    EXPECT_THAT(frame.Boxes(), Contains(HasSubstr("may not outlast a power cut")));

    // Once it is made, records are saved there.
    frame.Clear();
    EXPECT_EQ(Save(2), DataState::Saved);
    EXPECT_TRUE(std::filesystem::exists(data / "2.dat"));
    EXPECT_THAT(frame.LogLines(), Not(Contains(HasSubstr("could not be flushed"))));
    EXPECT_FALSE(FlushMadeFolders(data)) << "nothing waits to be flushed";
}

// A folder made on another drive, whose making cannot be flushed there, holds back no record saved elsewhere: with
// drive switching the records go on to the next drive when one fails.
TEST_F(MadeFolderFlush, AFolderThatCannotBeFlushedElsewhereHoldsBackNoRecord)
{
    const std::filesystem::path failing = TestHome() / "failing drive";
    const std::filesystem::path data = ResolvePath("C:\\day3");
    std::filesystem::create_directories(failing);
    ASSERT_FALSE(MakeFolder(data));
    ASSERT_TRUE(writer.SetDataDirectory("C:\\day3"));

    // Its flushes fail all the while that a record is saved elsewhere.
    const std::vector<FailedCall> failingFlush = {{.kind = "fsync", .path = failing.string(), .count = 0}};
    EXPECT_THAT(FailuresWhile(failingFlush,
                              [&] {
                                  EXPECT_TRUE(MakeFolder(failing / "day3"));
                                  EXPECT_EQ(Save(1), DataState::Saved);
                                  EXPECT_TRUE(FlushMadeFolders(failing / "day3")) << "its folder is still not flushed";
                              }),
                Not(IsEmpty()));
    EXPECT_TRUE(std::filesystem::exists(data / "1.dat"));
    EXPECT_THAT(frame.LogLines(), Not(Contains(HasSubstr("could not be flushed"))));
    EXPECT_FALSE(FlushMadeFolders(failing / "day3"));
}
