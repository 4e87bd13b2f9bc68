#include "survey/commands/storage_commands.h"

#include "support/dialogs/dialog_driver.h"
#include "survey/log/setup_writers.h"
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

namespace {

// Remembers where the survey last told the writers to put records.
class SettingsSaver : public RecordSaver {
public:
    bool SaveRecord(RecordHold, int) override { return true; }
    void ApplyStorageSettings(const CParams& params) override { saveToDisk = params.m_bSaveToDisk; }
    int GetPendingJobCount() const override { return 0; }

    std::optional<bool> saveToDisk;
};

} // namespace

// The storage block says where the records go. A data folder or a switched drive that is gone (no drive Q: or R: here)
// stops saving to disk there and then, in the parameters and for the writers, and the operator is told.
TEST(StorageLog, SaysWhereRecordsGoAndStopsDiskSavingWhereTheyCannot)
{
    struct Case {
        const char* name;
        bool switching;
        std::string folder;
        std::array<std::pair<const char*, bool>, 3> drives; // path, enabled
        std::vector<std::string> lines;
        bool switchingAfter;
        std::array<bool, 3> enabledAfter;
    };
    const std::string next = "Next File Number is 5 - ";
    for (const Case& c : {
             Case{"the data folder is there",
                  false,
                  "C:\\1000",
                  {{{"C:\\d1", true}, {"C:\\d2", true}, {"C:\\d3", false}}},
                  {"Saving to disk - " + next + "Data Dir is C:\\1000 - SEG-2 Format"},
                  false,
                  {true, true, false}},
             Case{"the data folder is gone",
                  false,
                  "Q:\\1000",
                  {{{"C:\\d1", true}, {"C:\\d2", true}, {"C:\\d3", false}}},
                  {"Data directory Q:\\1000 not available anymore", "Saving to disk is disabled",
                   "Data directory Q:\\1000 is on no drive of this computer", "!!! Not Saving Data !!!"},
                  false,
                  {true, true, false}},
             // A first day's folder that could not be made, as its parent is missing, is tried again and the reason
             // told.
             Case{"the data folder cannot be made",
                  false,
                  "C:\\none\\1000",
                  {{{"C:\\d1", true}, {"C:\\d2", true}, {"C:\\d3", false}}},
                  {"Data directory C:\\none\\1000 not available anymore", "Saving to disk is disabled",
                   "Data directory C:\\none\\1000 cannot be made: No such file or directory",
                   "!!! Not Saving Data !!!"},
                  false,
                  {true, true, false}},
             Case{"the data folder is made now",
                  false,
                  "C:\\2000",
                  {{{"C:\\d1", true}, {"C:\\d2", true}, {"C:\\d3", false}}},
                  {"Saving to disk - " + next + "Data Dir is C:\\2000 - SEG-2 Format"},
                  false,
                  {true, true, false}},
             Case{"every enabled drive is there",
                  true,
                  "C:\\d1",
                  {{{"C:\\d1", true}, {"Q:\\d2", false}, {"C:\\d3", true}}},
                  {"Disk drive switching enabled:", "Drive 1 - data path C:\\d1, size limit 100000 MB.",
                   "Drive 2 - data path C:\\d3, size limit 100000 MB.",
                   "Saving to disk - " + next + "Data Dir is C:\\d1 - SEG-2 Format"},
                  true,
                  {true, false, true}},
             Case{"two drives are gone",
                  true,
                  "C:\\d1",
                  {{{"C:\\d1", true}, {"Q:\\d2", true}, {"R:\\d3", true}}},
                  {"Drive 1 - data path Q:\\d2 is not available", "Drive 2 - data path R:\\d3 is not available",
                   "Disk drive switching disabled", "Saving to disk is disabled", "!!! Not Saving Data !!!"},
                  false,
                  {true, false, false}},
         }) {
        SCOPED_TRACE(c.name);
        Survey survey;
        SettingsSaver saver;
        survey.services.saver = &saver;
        CParams& p = survey.Params();
        p.m_bSaveToDisk = true;
        p.m_bSaveToTape = false;
        p.m_bAutoSave = true;
        p.m_nNextFileNum = 5;
        p.m_DiskPath = c.folder;
        p.m_bDiskDriveSwitching = c.switching;
        for (std::size_t i = 0; i < 3; ++i)
            p.m_DiskDrive[i] = {.bEnabled = c.drives[i].second, .DiskPath = c.drives[i].first};
        std::filesystem::create_directories(ResolvePath("C:\\1000"));
        const std::size_t before = survey.doc.Log().LineCount();
        ModalWindows windows;

        LogStorageSettings(survey.doc);

        std::vector<std::string> lines;
        for (std::size_t i = before + 1; i < survey.doc.Log().LineCount(); ++i) {
            std::string line = survey.doc.Log().LineText(i);
            line.pop_back();
            lines.push_back(line);
        }
        EXPECT_EQ(survey.doc.Log().LineText(before), "Auto Save is ON.\n");
        EXPECT_EQ(lines, c.lines);
        const bool gone = c.lines.back() == "!!! Not Saving Data !!!";
        EXPECT_EQ(p.m_bSaveToDisk, !gone);
        EXPECT_EQ(saver.saveToDisk, gone ? std::optional(false) : std::nullopt);
        EXPECT_EQ(p.m_bDiskDriveSwitching, c.switchingAfter);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(p.m_DiskDrive[i].bEnabled, c.enabledAfter[i]) << "drive " << i + 1;
            if (c.drives[i].second && !c.enabledAfter[i]) {
                EXPECT_TRUE(p.m_DiskDrive[i].bIsLastDrive) << "drive " << i + 1;
            }
        }
        if (gone) {
            EXPECT_THAT(MessagesSoon(windows),
                        ElementsAre("Data directory not available anymore. Saving to disk disabled"));
        }
    }
}
