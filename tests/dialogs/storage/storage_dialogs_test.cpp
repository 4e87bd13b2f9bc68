#include "dialogs/storage/disk_drive_switch_dlg.h"
#include "dialogs/storage/drive_config_dlg.h"
#include "dialogs/storage/drive_switch_countdown.h"
#include "dialogs/storage/storage_params_dlg.h"
#include "dialogs/storage/tape_status_bar.h"
#include "model/config/init_info.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/settings.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>

#include <filesystem>

using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

struct StorageDialogs : testing::Test {
    StorageDialogs()
    {
        fs::create_directories(ResolvePath("C:\\1000"));
        fs::create_directories(ResolvePath("C:\\Seismic Data Not Saved"));
        choices.dataDirectory = "C:\\1000";
    }

    StorageChoices choices;
    StorageContext context;
    CInitInfo system;
};

} // namespace

TEST_F(StorageDialogs, ListsTheDataFoldersAndCreatesATypedOne)
{
    CStorageParamsDlg dialog(choices, context, system);
    DialogDriver ui(dialog);
    ui.Screenshot("storage_parameters");
    EXPECT_EQ(ui.Text("dataDirectory"), "C:\\1000");
    const auto folders = ui.Items("dataDirectory");
    EXPECT_THAT(folders, testing::Contains("C:\\1000"));
    EXPECT_THAT(folders, testing::Not(testing::Contains(HasSubstr("Not Saved"))));

    for (const char* refused : {"C:\\a\\b", "C:\\..", "C:\\", "x/y"}) {
        ui.Type("dataDirectory", refused);
        EXPECT_NE(ui.Refusal(), "") << refused;
    }
    ui.Type("dataDirectory", "Data2");
    ui.Answer(BoxAnswer::Yes);
    EXPECT_TRUE(ui.Ok());
    EXPECT_TRUE(fs::is_directory(ResolvePath("C:\\Data2")));
    EXPECT_EQ(choices.dataDirectory, "C:\\Data2");
    EXPECT_EQ(dialog.GetDataDirectory(), "C:\\Data2");
}

TEST_F(StorageDialogs, ProposesTheNextFreeFileNumber)
{
    for (const char* name : {"100.dat", "101.DAT"})
        ASSERT_TRUE(WriteWholeFile(ResolvePath("C:\\1000") / name, AsBytes("x")));
    CStorageParamsDlg dialog(choices, context, system);
    DialogDriver ui(dialog);
    ui.Type("nextFileNumber", "100");
    ui.Answer(BoxAnswer::Yes);
    EXPECT_THAT(ui.Refusal(), HasSubstr("100.DAT already exists."));
    EXPECT_EQ(ui.Text("nextFileNumber"), "102");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(choices.nextFileNumber, 102);
}

TEST_F(StorageDialogs, RefusesWhatTheFormatsOrTheTapeCannotTake)
{
    context.sampleIntervalNs = 62'500;
    {
        CStorageParamsDlg dialog(choices, context, system);
        DialogDriver ui(dialog);
        ui.Choose("fileType", "SEG-Y");
        EXPECT_EQ(ui.Refusal(), "SEG-Y format does not support current sample interval");
        ui.Choose("fileType", "SEG-D");
        EXPECT_TRUE(ui.Ok());
        EXPECT_EQ(choices.fileType, FileType::SegD);
    }
    context.sampleIntervalNs = 250'000;
    context.tapeFormat = TapeFormat::Seg2;
    {
        CStorageParamsDlg dialog(choices, context, system);
        DialogDriver ui(dialog);
        ui.SetChecked("saveToTape");
        ui.Answer(BoxAnswer::Yes); // no tape drive configured: the operator insists
        EXPECT_THAT(ui.Refusal(), HasSubstr("UNABLE TO MIX FILE TYPES ON ONE TAPE. \nTAPE CONTAINS SEG-2 DATA."));
        EXPECT_EQ(ui.Text("fileType"), "SEG-2");
        ui.Answer(BoxAnswer::Yes);
        EXPECT_TRUE(ui.Ok());
    }
    context.stackingMode = StackMode::AfterCorrelation;
    {
        CStorageParamsDlg dialog(choices, context, system);
        DialogDriver ui(dialog);
        ui.SetChecked("autoSave");
        ui.SetChecked("saveToDisk", false);
        ui.SetChecked("saveToTape", false);
        EXPECT_EQ(ui.Refusal(), "Auto save is on but no storage device is selected");
        ui.SetChecked("saveToDisk");
        for (const auto& [limit, refusal] : {std::pair{"0", "Stack limit must be greater than zero"},
                                             {"32768", "Stack limit must be less than 32768"}}) {
            ui.Type("stackLimit", limit);
            EXPECT_EQ(ui.Refusal(), refusal);
        }
        ui.SetChecked("autoSave", false);
        EXPECT_FALSE(ui.IsEnabled("stackLimit")) << "a stack that is saved only by hand has no limit here";
    }
}

TEST_F(StorageDialogs, SwitchingNeedsTwoDrivesAndMarksTheLast)
{
    fs::create_directories(TestHome() / "second");
    TheSettings().Set(kDrivesKey, "D", (TestHome() / "second").string());
    std::array<DiskDrive, 3> drives{{{.bEnabled = true, .DiskPath = "C:\\Data", .nDiskSize = 10 * 1024},
                                     {.bEnabled = false, .DiskPath = "D:\\Data", .nDiskSize = 20 * 1024},
                                     {.bEnabled = false, .DiskPath = "C:\\Other", .nDiskSize = 1024}}};
    CDiskDriveSwitchDlg dialog(drives, 0, nullptr);
    DialogDriver ui(dialog);
    ui.Screenshot("drive_switching");
    EXPECT_EQ(ui.Text("use1"), "CURRENT USE");
    EXPECT_EQ(ui.Text("use2"), "NOT USED");
    EXPECT_EQ(ui.Refusal(), "Error: Must select at least two drives for drive switching.");

    ui.SetChecked("use3");
    EXPECT_EQ(ui.Text("use3"), "USE");
    EXPECT_EQ(ui.Refusal(), "Error: Selected drives cannot have duplicate drive letter.");
    ui.SetChecked("use3", false);
    ui.SetChecked("use2");
    ui.Choose("drive2", "D:");
    EXPECT_EQ(ui.Text("path2"), "D:\\Data");
    ui.Type("limit1", "0");
    ui.Type("limit2", "0");
    ui.Answer(BoxAnswer::Yes); // C:\Data is created
    ui.Answer(BoxAnswer::Yes); // and D:\Data
    EXPECT_TRUE(ui.Ok());
    EXPECT_TRUE(fs::is_directory(TestHome() / "second" / "Data"));
    EXPECT_TRUE(drives[0].bEnabled && drives[1].bEnabled && !drives[2].bEnabled);
    EXPECT_FALSE(drives[0].bIsLastDrive);
    EXPECT_TRUE(drives[1].bIsLastDrive);
    EXPECT_EQ(drives[1].DiskPath, "D:\\Data");
}

TEST_F(StorageDialogs, ConfiguresTheTapeDrives)
{
    TapeSettings settings;
    settings.m_nDrives = 2;
    settings.m_Slots[0] = {0, 5, 20'000, "HALVORN", "FILE"};
    settings.m_Slots[1] = {0, 6, 400, "HALVORN", "FILE"};
    CDriveConfigDlg dialog(settings);
    DialogDriver ui(dialog);
    ui.Screenshot("tape_drive_configuration");
    EXPECT_EQ(ui.Text("description1"), "Id 5  HALVORN FILE");
    EXPECT_EQ(ui.Text("description3"), "Vacant");
    EXPECT_FALSE(ui.IsEnabled("capacity3"));
    ui.Type("capacity2", "2000001");
    EXPECT_NE(ui.Refusal(), "");
    ui.Type("capacity2", "800");
    ui.Type("switchingDelay", "30");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(settings.m_Slots[1].m_nDriveSize, 800);
    EXPECT_EQ(settings.m_nDriveSwitchingDelayInSec, 30);

    int number = 41;
    bool rewind = false;
    CTapeSkipDlg skip(CTapeSkipDlg::Mode::ReadFileNumber, number, rewind);
    DialogDriver skipUi(skip);
    skipUi.Screenshot("tape_file_number");
    EXPECT_EQ(skipUi.Caption(), "Tape File Number");
    skipUi.Type("number", "12");
    skipUi.SetChecked("rewindFirst");
    EXPECT_TRUE(skipUi.Ok());
    EXPECT_EQ(std::pair(number, rewind), std::pair(12, true));
}

TEST(TapeStatusBar, ShowsWhatTheDrivesPost)
{
    CTapeStatus bar;
    bar.resize(700, 200);
    using Field = TapeStatusField;
    for (const FrameMsg::TapeStatus& status : std::vector<FrameMsg::TapeStatus>{
             {Field::DriveName, 0, "Tape 5"},
             {Field::DriveState, 0, "ACTIVE"},
             {Field::DriveLabel, 0, "101"},
             {Field::DriveUsage, 0, {}, 1000},
             {Field::FilesLeft, 0, {}, 1990},
             {Field::WriteFile, 0, "17"},
             {Field::WriteProgress, 0, {}, 500},
             {Field::DriveState, 4, "READY"},
             {Field::WriteFile, 2, "18"},
         })
        bar.Apply(status);
    DialogDriver ui(bar);
    ui.Screenshot("tape_status_bar");
    EXPECT_EQ(ui.Text("drive0.name"), "Tape 5");
    EXPECT_EQ(ui.Text("drive0.state"), "ACTIVE");
    EXPECT_EQ(ui.Text("drive0.label"), "101");
    EXPECT_EQ(ui.Text("drive0.filesLeft"), "1990");
    EXPECT_EQ(ui.Find<QProgressBar>("drive0.usage").value(), CTapeStatus::kProgressEnd) << "a full bar";
    EXPECT_EQ(ui.Text("write0.file"), "17");
    EXPECT_EQ(ui.Find<QProgressBar>("write0.progress").value(), 500);
    EXPECT_EQ(ui.Text("drive1.state"), "VACANT");
}

TEST(DriveSwitchCountdown, CountsDownAndSwitchesAtTheOperatorsWord)
{
    DriveSwitchCountdown countdown;
    EXPECT_FALSE(countdown.Show(30, nullptr));
    ASSERT_TRUE(countdown.IsShown());
    EXPECT_FALSE(countdown.Show(29, nullptr));
    QWidget* dialog = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->findChild<QWidget*>("cancel"))
            dialog = window;
    ASSERT_NE(dialog, nullptr);
    DialogDriver ui(*dialog);
    ui.Screenshot("drive_switch_countdown");
    EXPECT_EQ(ui.Text("status"), "Switching To Other Drive in:");
    EXPECT_EQ(ui.Text("cancel"), "Switch To Other Drive Now");
    ui.Click("cancel");
    EXPECT_TRUE(countdown.Show(28, nullptr));
    EXPECT_FALSE(countdown.Show(-1, nullptr));
    EXPECT_FALSE(countdown.IsShown());
}
