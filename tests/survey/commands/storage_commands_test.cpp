#include "survey/commands/storage_commands.h"

#include "support/dialogs/dialog_driver.h"
#include "survey_fixture.h"
#include "survey_tape.h"

using testing::ElementsAre;
using testing::HasSubstr;

TEST(ClipRecordLengths, FitsTheFormatAndTheBoards)
{
    struct Case {
        const char* name;
        FileType type;
        StackMode mode;
        int acquisition;
        int record;
        int boards;
        bool clipped;
        int acquisitionAfter;
        int recordAfter;
        int pilotAfter;
    };
    for (const Case& c : {
             Case{"SEG-Y record too long", FileType::SegY, StackMode::Replace, 20000, 20000, 32768, true, 16000, 16000,
                  0},
             Case{"SEG-Y sweep and record too long", FileType::SegY, StackMode::BeforeCorrelation, 20000, 16000, 32768,
                  true, 16000, 2000, 14000},
             Case{"SEG-Y sweep leaves the record", FileType::SegY, StackMode::BeforeCorrelation, 18000, 4000, 32768,
                  true, 16000, 4000, 12000},
             Case{"longer than the boards", FileType::Seg2, StackMode::BeforeCorrelation, 20000, 16384, 16384, true,
                  16384, 2048, 14336},
             Case{"SEG-2 fits", FileType::Seg2, StackMode::AfterCorrelation, 20000, 16384, 16384, false, 20000, 16384,
                  0},
         }) {
        CParams p;
        p.m_fileType = c.type;
        p.m_nClateMode = c.mode;
        p.m_nAcqLen = c.acquisition;
        p.m_nRecordLen = c.record;
        p.m_nPilotLen = 0;
        EXPECT_EQ(ClipRecordLengths(p, c.boards), c.clipped) << c.name;
        EXPECT_EQ(p.m_nAcqLen, c.acquisitionAfter) << c.name;
        EXPECT_EQ(p.m_nRecordLen, c.recordAfter) << c.name;
        EXPECT_EQ(p.m_nPilotLen, c.pilotAfter) << c.name;
    }
}

TEST(StorageCommands, CancelChangesNothingAndLogsNothing)
{
    Survey survey;
    survey.Params().m_DiskPath = "C:\\1000";
    std::filesystem::create_directories(ResolvePath("C:\\1000"));
    const std::size_t lines = survey.doc.Log().LineCount();
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        ui.Screenshot("storage_parameters");
        ui.Choose("fileType", "SEG-Y");
        ui.Cancel();
    });
    EXPECT_FALSE(EditStorageParameters(survey.doc));
    EXPECT_EQ(survey.doc.Log().LineCount(), lines);
    EXPECT_EQ(survey.Params().m_fileType, FileType::Seg2);
}

TEST(StorageCommands, ChoosingSegYClipsALongRecordAndSaysSoOnce)
{
    Survey survey;
    CParams& p = survey.Params();
    p.m_nClateMode = StackMode::Replace;
    p.m_nRecordLen = p.m_nAcqLen = 20000;
    p.m_DiskPath = "C:\\1000";
    std::filesystem::create_directories(ResolvePath("C:\\1000"));
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        ui.Choose("fileType", "SEG-Y");
        ui.Type("nextFileNumber", "7");
        EXPECT_EQ(ui.Refusal(), "");
    });
    ASSERT_TRUE(EditStorageParameters(survey.doc));
    EXPECT_EQ(p.m_fileType, FileType::SegY);
    EXPECT_EQ(p.m_nRecordLen, 16000);
    EXPECT_EQ(p.m_nNextFileNum, 7);
    const auto messages = windows.TakeMessages();
    EXPECT_EQ(std::ranges::count(messages, "RECORD/ACQUISITION LENGTH HAS BEEN CLIPPED TO FIT ALLOWED LENGTH"), 1);
    EXPECT_EQ(std::ranges::count(survey.boards.Take(), "SetAcqs"), 1);
}

// The dialog works on the running drives: the capacity entered reaches the drive, keeping what its tape has taken, and
// a tape of SEG-2 records takes no SEG-D file.
TEST(StorageCommands, TheDialogChecksAndSizesTheTapeInTheDrive)
{
    Survey survey;
    CParams& p = survey.Params();
    p.m_DiskPath = "C:\\1000";
    p.m_bSaveToTape = true;
    std::filesystem::create_directories(ResolvePath("C:\\1000"));
    SurveyTape tape(survey, 2);
    const std::int64_t used = tape.tapes->Drive(0).UsedBlocks();
    ASSERT_GT(used, 0);

    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        ui.Choose("fileType", "SEG-D");
        EXPECT_EQ(ui.Refusal(), "UNABLE TO MIX FILE TYPES ON ONE TAPE. \nTAPE CONTAINS SEG-2 DATA.");
        EXPECT_EQ(ui.Text("fileType"), "SEG-2");
        ui.Type("tapeCapacity", "500");
        EXPECT_EQ(ui.Refusal(), "");
    });
    ASSERT_TRUE(EditStorageParameters(survey.doc));
    EXPECT_EQ(p.m_fileType, FileType::Seg2);
    EXPECT_EQ(tape.tapes->Drive(0).RemainingBlocks(), 500 * TapeDriveSet::kBlocksPerMegabyte - used);
    EXPECT_EQ(tape.tapes->Drive(0).UsedBlocks(), used);
}

// Closing the survey closes the tape behind its last SEG-Y record, with the two marks that let the next run append.
TEST(StorageCommands, ClosingTheSurveyClosesAndUnloadsTheTape)
{
    Survey survey;
    survey.run.closeWithoutQuestions = true;
    SurveyTape tape(survey, 2, FileType::SegY);
    ASSERT_NE(tape.drive.Contents().back(), -1) << "a SEG-Y record ends without a mark";
    ASSERT_TRUE(survey.doc.SaveModified());
    const std::vector<std::int64_t> contents = tape.drive.Contents();
    ASSERT_GE(contents.size(), 2u);
    EXPECT_EQ(contents[contents.size() - 2], -1);
    EXPECT_EQ(contents.back(), -1);
    EXPECT_FALSE(tape.drive.HasTape());
    EXPECT_FALSE(tape.tapes->HasSelection());
}
