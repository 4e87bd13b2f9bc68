#include "config_fixture.h"
#include "core/files/folders.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/settings.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;
using Result = CInitInfo::ReadResult;

class ConfigSettings : public ConfigFixture {
protected:
    static void Given(std::string_view key, std::initializer_list<std::pair<const char*, int>> values)
    {
        const Settings::Batch batch(TheSettings());
        for (const auto& [name, value] : values)
            TheSettings().Set(key, name, value);
    }

    // What the next start finds on disk.
    Result Restart()
    {
        TheSettings().Load(SettingsFile());
        config = CInitInfo();
        return config.ReadIniFile(*this);
    }
};

TEST_F(ConfigSettings, FirstStartWritesTheFullLayoutAndTheSecondChangesNothing)
{
    ASSERT_EQ(Restart(), Result::Done);
    EXPECT_LE(TheSettings().FileWrites(), 2);

    ASSERT_EQ(Restart(), Result::Done);
    EXPECT_EQ(TheSettings().FileWrites(), 0);
    EXPECT_EQ(TheSettings().SubKeys("Layout").size(), 17u);
    EXPECT_EQ(TheSettings().SubKeys("Layout/QMLine17").size(), 132u);
    EXPECT_EQ(TheSettings().GetInt("Layout/QMLine17/Acq132", "Channel8"), 1);
    EXPECT_EQ(TheSettings().GetInt("Layout/QMLine17", "NumChannels"), 8);
    EXPECT_EQ(TheSettings().GetInt("", "TimeWindow"), 1000);
    EXPECT_EQ(TheSettings().GetInt("", "MumChannels"), 0);
    EXPECT_FALSE(config.m_Tape.m_bShowTapeStatus);
    EXPECT_THAT(boxes, IsEmpty());
}

TEST_F(ConfigSettings, LayoutSurvivesARestartUnlessNoBoardWasFound)
{
    AddLine({{8, 8}});
    CBrenloSegment& line = config.m_Lines[0];
    line.m_EtherAddress = {1, 2, 3, 4, 5, 0xFE};
    line.m_Boards[0].m_bRepeater = true;
    line.m_Boards[1].m_bChannelAvailable[7] = false;
    config.m_bEnableRouter = config.m_bAuxEnable = true;
    config.m_strChannelOrder = "16-1";
    ASSERT_TRUE(config.StoreAcq());
    config.m_bNoBoards = true;
    config.m_nNumChannels = 24;
    ASSERT_TRUE(config.WriteQuarvelLayoutToIniFile());

    Restart();
    EXPECT_TRUE(config.m_bAuxEnable);
    EXPECT_EQ(config.GetTotalChannels(), 16);
    EXPECT_EQ(config.m_strChannelOrder, "16-1");
    EXPECT_EQ(FormatMacAddress(config.m_Lines[0].m_EtherAddress), "01.02.03.04.05.FE");
    EXPECT_EQ(config.GetBoardChannelCount(0), 0);
    EXPECT_EQ(config.GetBoardChannelCount(1), 7);

    Given("", {{"EnableRouter", 0}});
    Restart();
    EXPECT_EQ(config.GetBoardChannelCount(0), 8);
}

TEST_F(ConfigSettings, StoredCountsAreHeldToTheirTables)
{
    Given("", {{"NumQuarvelLines", 20},
               {"NumSlaves", -1},
               {"MumChannels", 5000},
               {"SerialInBaudRateNdx", 15},
               {"SerialOutBaudRateNdx", -3},
               {"DataElements", 0}});
    Given("Layout/QMLine2", {{"NumQuarvels", 133}});
    Given("Layout/QMLine2/Acq1", {{"Channel3", -1}});
    Given("Tape", {{"nDrives", 6}});
    ASSERT_EQ(Restart(), Result::Done);
    EXPECT_EQ(config.m_nNumQuarvelLines, 17);
    EXPECT_EQ(config.m_nNumSlaves, 0);
    EXPECT_EQ(config.m_nNumChannels, 1056);
    EXPECT_EQ(config.m_Lines[1].m_nNumQuarvels, 132);
    EXPECT_EQ(config.m_Lines[1].m_Boards[0].m_nChannels, 7);
    EXPECT_EQ(config.m_SerialIn.m_nBaudRateNdx, 14);
    EXPECT_EQ(config.m_SerialOut.m_nBaudRateNdx, 0);
    EXPECT_EQ(config.m_nDataElements, 10);
    EXPECT_EQ(TheSettings().SubKeys("Tape").size(), 4u);
}

TEST_F(ConfigSettings, CaptureValuesNeedTheCodeAndASaneRange)
{
    Given("", {{"PcapCaptureType", 40}, {"PcapMaxCaptureSize", 0}, {"PcapReadTimeout", 5}, {"PcapMinToCopy", 64}});
    Restart();
    EXPECT_EQ(config.m_Capture, CaptureSettings{});
    Given("", {{"PcapUseCustomParams", 8597}});
    Restart();
    EXPECT_EQ(config.m_Capture, (CaptureSettings{28, 1514, 5, 64}));
}

TEST_F(ConfigSettings, WirelessModeGivesItsOwnDefaults)
{
    Given("", {{"LineDelayInMSec", 900}});
    config.m_bWireless = true;
    ASSERT_TRUE(config.ReadQuarvelLayoutFromIniFile());
    EXPECT_EQ(TheSettings().GetInt("", "NetworkSpeedInKbPerSec"), 140);
    EXPECT_EQ(TheSettings().GetInt("", "TxAckTimeOutInMSec"), 300);
    EXPECT_FALSE(config.m_Tuning.IsEqual(NetworkTuningParams(true)));

    config.m_Tuning.m_nLineDelayInMSec = 1100;
    config.m_Tuning.m_nQuarvelLostLinkResetTimeOutInSec = 60;
    EXPECT_TRUE(config.m_Tuning.IsEqual(NetworkTuningParams(true)));
}

TEST_F(ConfigSettings, SerialDialogStoresOnOkOnly)
{
    for (const bool ok : {false, true}) {
        EXPECT_EQ(ok, config.ConfigureInputSerial([ok](SerialInputSettings& input) {
            input.m_dTimeWindow = 1.001;
            return ok;
        }));
        EXPECT_EQ(config.m_SerialIn.m_dTimeWindow, ok ? 1.001 : 1.0);
        EXPECT_EQ(TheSettings().GetInt("", "TimeWindow"), ok ? std::optional(1001) : std::nullopt);
    }
}

TEST_F(ConfigSettings, FailuresAreToldToTheOperator)
{
    // A folder in the file's place defeats the write, and then the read.
    TheSettings().Flush();
    std::filesystem::remove(SettingsFile());
    std::filesystem::create_directories(SettingsFile() / "obstacle");
    EXPECT_FALSE(config.ConfigureInputSerial([](auto& input) { return input.m_bEnable = input.m_bAlarmBox = true; }));
    EXPECT_FALSE(config.m_SerialIn.m_bEnable || config.m_SerialIn.m_bAlarmBox);
    EXPECT_EQ(Restart(), Result::Failed);
    EXPECT_FALSE(config.StoreWindowInfo());
    EXPECT_THAT(boxes, ElementsAre("ConfigureInputSerial - Error loading Serial input information to registry",
                                   "ReadIniFile - Unable to get Product Key",
                                   "StoreWindowInfo -- Unable to create Product Key"));
}

TEST_F(ConfigSettings, NewTapeDrivesAreConfiguredOnce)
{
    ASSERT_TRUE(AssignLogDrive());
    for (int id = 1; id <= 5; ++id)
        drives.push_back({id / 3, id, 0, "ACME", "Reel " + std::to_string(id)});
    tapeDialog = [](TapeSettings& tape) { return tape.m_Slots[1].m_nDriveSize = 4000; };

    EXPECT_EQ(Restart(), Result::ReadAgain);
    EXPECT_EQ(config.ReadIniFile(*this), Result::Done);
    EXPECT_THAT(capacities, ElementsAre(250, 4000, 250, 250));
    EXPECT_THAT(GetDataNotSavedFolder(), testing::MatchesRegex(R"(.*Seismic Data Not Saved\\Not saved [^\]*)"));
    EXPECT_TRUE(std::filesystem::is_directory(ResolvePath(GetDataNotSavedFolder())));

    // The last drives may leave unremarked.
    drives.resize(2);
    EXPECT_EQ(Restart(), Result::Done);
    EXPECT_EQ(config.m_Tape.m_nDrives, 2);
    EXPECT_EQ(CInitInfo::GetTapeDriveSlotText(config.GetTapeDriveSlot(1)), "Id 2  ACME Reel 2");
    EXPECT_THAT(boxes, ElementsAre("Tape drive configuration does not match expected configuration"));

    // A drive that moved is offered with the size of its make, and Cancel changes nothing.
    drives[1].m_nScsiId = 6;
    tapeDialog = [](TapeSettings& tape) {
        EXPECT_EQ(tape.m_Slots[1].m_nDriveSize, 4000);
        EXPECT_EQ(CInitInfo::GetTapeDriveSlotText(tape.m_Slots[2]), "Vacant");
        return false;
    };
    EXPECT_EQ(Restart(), Result::ReadAgain);
    EXPECT_EQ(config.GetTapeDriveSlot(1).m_nScsiId, 2);
}

TEST_F(ConfigSettings, DualWriteNeedsPairsOfDrives)
{
    config.m_Tape.m_bDualTapeWriteEnabled = true;
    for (const int count : {3, 2, 1}) {
        drives.resize(count, {0, 1, 0, "ACME", "Reel"});
        ASSERT_TRUE(config.ConfigureTapeDrives(*this));
        EXPECT_EQ(TheSettings().GetInt("Tape", "DualTapeWriteEnabled"), count > 1);
    }
    EXPECT_THAT(boxes, ElementsAre(StartsWith("Warning: Dual tape"), StartsWith("Dual tape write option has been")));
}

} // namespace
