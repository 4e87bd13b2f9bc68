#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/logging/debug_console.h"
#include "core/logging/debug_switches.h"
#include "core/settings/hidden_modes.h"
#include "core/settings/registry.h"
#include "support/frame/fake_frame.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

void Restart()
{
    ASSERT_TRUE(TheSettings().Load(SettingsFile()));
}

TEST(Registry, AReaderCreatesAMissingValueButNoSection)
{
    EXPECT_EQ(GetRegProfileInt("Tape", "Drive1", "Size", 7), 7);
    EXPECT_FALSE(TheSettings().HasKey("Tape"));

    const std::string path(300, 'p');
    ASSERT_TRUE(WriteRegProfileString("Tape", "Drive1", "Path", path));
    EXPECT_EQ(GetRegProfileInt("Tape", "Drive1", "Size", 7), 7);
    ASSERT_TRUE(WriteRegSectionUINT("", "High", 0xFFFFFFFE));
    Restart();
    EXPECT_EQ(GetRegProfileInt("TAPE", "drive1", "size", 8), 7);
    EXPECT_EQ(GetRegProfileString("Tape", "Drive1", "Path"), path);
    EXPECT_EQ(GetRegSectionUINT("", "High", 0), 0xFFFFFFFE);

    Bytes block{1, 2, 3};
    EXPECT_FALSE(RegQueryBinary("Layout", "Block", block, true));
    EXPECT_THAT(block, ElementsAre(1, 2, 3));
    EXPECT_TRUE(RegQueryBinary("Layout", "Block", block));
    EXPECT_EQ(TheSettings().GetBytes("Layout", "Block"), Bytes(3));
}

TEST(Registry, TwentyThousandDefaultsCostOneWrite)
{
    const int before = TheSettings().FileWrites();
    for (int value = 0; value < 20'000; ++value)
        RegQueryInt("Layout", std::to_string(value), value);
    TheSettings().Flush();
    EXPECT_EQ(TheSettings().FileWrites(), before + 1);
    Restart();
    EXPECT_EQ(TheSettings().Names("Layout").size(), 20'000u);
}

TEST(Registry, ADamagedFileIsReportedOnceAndLeftAlone)
{
    ASSERT_TRUE(WriteRegSectionInt("Program", "Crash", 0));
    WriteWholeFile(SettingsFile(), AsBytes("[Program]\nnonsense\n"));
    TheSettings().Load(SettingsFile());

    FakeFrame frame;
    ReportSettingsProblems();
    EXPECT_FALSE(WriteRegSectionInt("Program", "Crash", 1));
    EXPECT_FALSE(WriteRegSectionInt("Program", "Version", 1));
    TheSettings().OnWriteFailure({});
    EXPECT_THAT(frame.Boxes(), ElementsAre(HasSubstr("damaged in line 2"),
                                           "WriteRegProfileInt -- Unable to store value in key Crash"));
    EXPECT_EQ(ReadTextFile(SettingsFile()), "[Program]\nnonsense\n");
}

// A settings file that cannot be written is told in the survey log, and so the error log, as well as in a box.
TEST(Registry, AFailedWriteIsLoggedAsWellAsBoxed)
{
    TheSettings().Load(SettingsFile());
    std::filesystem::create_directory(SettingsFile().native() + ".new"); // in the way of the new file
    FakeFrame frame;
    ReportSettingsProblems();
    EXPECT_FALSE(WriteRegSectionInt("Program", "Crash", 1));
    TheSettings().OnWriteFailure({});
    std::filesystem::remove(SettingsFile().native() + ".new");
    const std::vector<std::string> boxes = frame.Boxes();
    const auto told = std::ranges::find_if(
        boxes, [](const std::string& box) { return box.find("QV.conf cannot be written") != std::string::npos; });
    ASSERT_NE(told, boxes.end());
    EXPECT_THAT(frame.LogLines(), Contains("*** " + *told + "\n"));
}

TEST(Registry, CleaningKeepsWhatDescribesTheHost)
{
    ASSERT_TRUE(RegSetStringValue("", "ParamsPath", "D:\\Surveys"));
    ASSERT_TRUE(RegSetStringValue("Drives", "D", "/data"));
    ASSERT_TRUE(RegSetDwordValue("", "DataElements", 20));
    ASSERT_TRUE(RegSetDwordValue("Layout/QMLine1", "Boards", 3));
    EXPECT_TRUE(DeleteProductKey());
    Restart();
    EXPECT_THAT(TheSettings().SubKeys(""), ElementsAre("Commands", "Drives"));
    EXPECT_THAT(TheSettings().Names(""), ElementsAre("ParamsPath"));
}

TEST(Folders, AUsableParamsPathMovesTheSurveys)
{
    const std::string byDefault = R"(C:\HalvornSurveysAndSettings\QV)";
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Crew\\", "C:\\Crew"}, {"C", byDefault}, {"Q:\\Crew", byDefault}, {"C:\\No\\Parent", byDefault}};
    for (const auto& [setting, folder] : cases) {
        ASSERT_TRUE(RegSetStringValue("", "ParamsPath", setting));
        ASSERT_TRUE(AssignLogDrive());
        EXPECT_EQ(GetTempComFolder(), folder + "\\TempCom");
        EXPECT_TRUE(FileExists(folder));
    }

    EXPECT_EQ(GetRecentSurveyPath(), std::nullopt);
    StoreRecentSurvey("Line7.prm");
    EXPECT_EQ(GetRecentSurveyPath(), byDefault + "\\Survey Parameters\\Line7.prm");
}

TEST(UnlockCodes, AreSettingsAndZeroNeverUnlocks)
{
    EXPECT_TRUE(IsUnlockCode(UnlockCode::Debug, 37461));
    EXPECT_FALSE(IsUnlockCode(UnlockCode::Animation, 37461));
    ASSERT_TRUE(RegSetDwordValue(kUnlockCodesKey, "Debug", 0));
    EXPECT_FALSE(IsUnlockCode(UnlockCode::Debug, 37461));
    EXPECT_FALSE(IsUnlockCode(UnlockCode::Debug, 0));
}

TEST(DebugSwitches, StoredFeaturesCountOnlyInDebugModeOrOnceApplied)
{
    ASSERT_TRUE(RegSetDwordValue("Debug", "DisplayConsole", 1));
    ASSERT_TRUE(RegSetDwordValue("Debug", "LogVQprotoRxLevel2", 1));
    ASSERT_TRUE(RegSetDwordValue("Debug", "DisplayLTUCmdLevel3", 1));
    for (const int level : {kUnlockedDebugLevel, 0}) {
        TheHiddenModes().debugLevel = level;
        ReadDebugFeaturesFromRegistry();
        EXPECT_EQ(DebugTargets(DebugTrace::VQprotoRxLevel2), (TraceTargets{level > 0, false}));
        EXPECT_EQ(IsDebugConsoleOpen(), level > 0);
    }
    ApplyDebugFeatures();
    EXPECT_EQ(DebugTargets(DebugTrace::LTUCmdLevel3), (TraceTargets{false, true}));
    CloseDebugConsole();
}

TEST(DebugSwitches, FiltersAreReadFromTheirKeys)
{
    ASSERT_TRUE(RegSetDwordValue("Debug/Capture Proto", "DisplayCaptureFile", 0));
    ASSERT_TRUE(RegSetDwordValue("Debug/Capture Cmd", "LOG_VQ_OTHER_CMD", 0));
    ASSERT_TRUE(RegSetDwordValue("Debug/Capture Address/Old", "x", 1));
    ASSERT_TRUE(RegSetDwordValue("Debug", "EtherMaxBytesToDump", 5000));
    ReadDebugFeaturesFromRegistry();

    EXPECT_EQ(CaptureTargets(CaptureField::FilePort), (TraceTargets{true, false}));
    EXPECT_EQ(CommandCaptureTargets("VQ_ACQPARAM_ARM_CMD"), (TraceTargets{true, true}));
    EXPECT_EQ(CommandCaptureTargets("VQ_ACQSHOT_DATA_CMD"), (TraceTargets{true, false}));
    EXPECT_EQ(CommandCaptureTargets("VQ_UNHEARD_OF_CMD"), (TraceTargets{false, true}));
    EXPECT_EQ(HexDumpLength(), 88);
    EXPECT_THAT(TheSettings().SubKeys("Debug"), ElementsAre("Capture Addresses", "Capture Cmd", "Capture Proto"));
    EXPECT_THAT(TheSettings().Names("Debug/Capture Cmd"), SizeIs(162));
}

TEST(DebugSwitches, BoardFlagsAreStoredThirtyTwoToAValue)
{
    SetBoardCaptureTargets(0, 33, {false, true});
    SetBoardCaptureTargets(0, 40, {false, false}); // beyond the line's end
    ASSERT_TRUE(WriteDebugFeaturesToRegistry(std::array{40, 0}));
    Restart();
    EXPECT_THAT(TheSettings().Names("Debug/Capture Addresses/Log"), ElementsAre("L01 B001-032", "L01 B033-064"));
    EXPECT_EQ(TheSettings().GetInt("Debug/Capture Addresses/Log", "L01 B033-064"), ~2);

    ReadDebugFeaturesFromRegistry();
    EXPECT_EQ(BoardCaptureTargets(0, 33), (TraceTargets{false, true}));
    EXPECT_EQ(BoardCaptureTargets(0, 40), (TraceTargets{true, true}));
}

} // namespace
