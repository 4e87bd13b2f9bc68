#include "model/params/channel_list.h"
#include "model/params/live_params.h"
#include "params_fixture.h"

#include <thread>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

TEST_F(ParamsTest, TimesFollowTheSampleRate)
{
    EXPECT_EQ(params.GetRecordLengthSec(), 0.128);
    EXPECT_EQ(params.GetSampleIntervalNsForIndex(99), 16000000);
    params.m_nSRateNdx = 0;
    params.SetAcqLengthSec(1);
    EXPECT_EQ(params.m_nAcqLen, 48000);
    EXPECT_EQ(params.GetAcqLengthSec(), 1.0);

    params.m_nDelay = 250;
    params.m_fGatherStartTime = {0.1f, 0.5f};
    EXPECT_EQ(params.GetGatherStartSample(0), 0);
    EXPECT_NEAR(params.GetGatherStartSample(1), 12000, 1);
    EXPECT_EQ(params.GetGatherEndSample(0), 47999);
}

TEST_F(ParamsTest, APreviewMakesTheStackOneShotLonger)
{
    params.m_nClateMode = StackMode::StackOnly;
    params.m_iStackCount = 1;
    EXPECT_TRUE(params.IsStackComplete());
    params.m_bSendPreviewData = true;
    EXPECT_FALSE(params.IsStackComplete());
    params.m_nClateMode = StackMode::Replace;
    EXPECT_TRUE(params.IsStackComplete());
}

TEST_F(ParamsTest, ModeChangesSpareTheSpecialChannels)
{
    params.m_nChannels = 6;
    const std::pair<bool (ChannelParams::*)(const ChannelIndexes&), const char*> cases[] = {
        {&CParams::DeactivateChannels, ".AP.xW"},  {&CParams::ActivateChannels, "DAPDxW"},
        {&CParams::SetChannelsInactive, "..P..W"}, {&CParams::SetChannelsData, "DDPDDW"},
        {&CParams::SetChannelsAux, "AAPAAW"},
    };
    for (const auto& [change, expected] : cases) {
        SetModes("DAP.xW");
        EXPECT_TRUE((params.*change)(ChannelRange(0, 5)));
        EXPECT_EQ(Modes(), expected);
        EXPECT_FALSE((params.*change)(ChannelRange(0, 5)));
    }
    EXPECT_THROW(params.FreezeChannels({kMaxChannels}), std::out_of_range);
}

TEST_F(ParamsTest, RollingMovesTheActiveSpreadAndTheWackers)
{
    params.m_nChannels = 8;
    const std::tuple<const char*, bool, bool, const char*> cases[] = {
        {".DDDD...", true, false, "..DDDD.."}, {".DDDD...", false, false, "DDDD...."},
        {".DADD...", true, false, "..ADDD.."}, {".DWDD...", true, false, "..WDDD.."},
        {".DWDD...", true, true, "..DWDD.."},  {"WDD.....", false, true, "DD......"},
        {"AAAAAAAA", true, true, "AAAAAAAA"},
    };
    for (const auto& [before, forward, wackersRoll, after] : cases) {
        const auto wackerIn = [](std::string_view modes) { return static_cast<int>(modes.find('W') + 1); };
        SetModes(before);
        params.m_bRollWacker = wackersRoll;
        params.m_SpikeC.m_SpikeParam[1].m_iSpikeChannel = wackerIn(before);
        params.SyncSpikeChannels();
        params.RollChannels(forward);
        EXPECT_EQ(Modes(), after) << before;
        EXPECT_EQ(std::max(params.m_SpikeA.m_SpikeParam[1].m_iSpikeChannel, 0), wackerIn(after)) << before;
    }
}

TEST_F(ParamsTest, ThePilotDisplacesTheOldPilotAndAWacker)
{
    params.m_nChannels = 3;
    params.SetPilotChannel(0);
    params.m_SpikeC.m_SpikeParam[3].m_iSpikeChannel = 3;
    EXPECT_EQ(params.FindSpikeChannel(2), 3);
    EXPECT_TRUE(params.SetPilotChannel(2));
    EXPECT_EQ(Modes(), "DDP");
    EXPECT_EQ(params.FindSpikeChannel(2), std::nullopt);
    EXPECT_EQ(params.m_CorrelationA.m_iPilotChannel, 3);
}

TEST_F(ParamsTest, TaperGainIsLowNearTheShotAndComesFromEachChannelsBoard)
{
    system.m_Lines[0].m_Boards[1].m_BoardInfo.gainAvailable = {
        {{false, false, true, true}, {false, true, true, false}}};
    params.m_GeophonesLocation.m_fGeophoneInterval = 10;
    params.m_fShotLocation = 110;
    params.m_iChanlMode[15] = ChannelMode::Aux;
    params.SetGainStyle(GainStyle::Taper, system);
    EXPECT_THAT(std::span(params.m_ChannelGainDb).subspan(7, 9), ElementsAre(36, 36, 36, 24, 24, 12, 24, 24, 12));

    params.SetChannelGains(false, {7}, system);
    params.ComputeChannelGains(system);
    EXPECT_THAT(std::span(params.m_ChannelGainDb).subspan(7, 2), ElementsAre(0, 36));
}

TEST_F(ParamsTest, GainsAndRangesFollowTheChannelMap)
{
    system.m_Lines[0].m_Boards[0].m_BoardInfo.gainAvailable[0] = {false, true, false, false};
    system.m_Lines[0].m_bLinesReversed = system.m_bEnableChannelMapping = true;
    for (int i = 0; i < 3; ++i)
        system.m_Lines[0].m_Units[i].m_nFirstBoard = i;
    system.NumberChannels();
    ASSERT_TRUE(system.ApplyChannelMapping());
    params.ComputeChannelGains(system);
    EXPECT_THAT(RemappedChannelRange(0, 1, system), ElementsAre(16, 17));
    EXPECT_EQ(params.GetChannelGainDb(16), 12);
    EXPECT_EQ(params.GetChannelGainDb(0), 0);
}

TEST_F(ParamsTest, TriggerChannelLists)
{
    const std::pair<const char*, const char*> valid[] = {
        {"3,8,11-15,24", "3, 8, 11-15, 24"},
        {"3.8.11-15.24", "3, 8, 11-15, 24"},
        {"15-11", "11-15"},
        {"8 3 8\r\nx", "3, 8"},
        {"-3,5,4", "1-5"},
        {"", " "},
    };
    for (const auto& [text, formatted] : valid)
        EXPECT_EQ(FormatChannelList(ParseTriggerChannelList(text, 24).value()), formatted);

    ASSERT_TRUE(params.SetTriggerChannelsFromText(SelfTriggerVoting::And, "4-5", "9"));
    for (const char* text : {"3;4", "0", "20-25"})
        EXPECT_FALSE(params.SetTriggerChannelsFromText(SelfTriggerVoting::Or, "1", text));
    EXPECT_THAT(params.m_SelfTriggerChanls, ElementsAre(4, 5));
    EXPECT_FALSE(params.SetTriggerChannelsFromText(SelfTriggerVoting::Or, "1", ""));
    EXPECT_THAT(frame.Boxes(), ElementsAre(HasSubstr("Enter String of the form"), "0 is not a valid channel",
                                           "25 is not a valid channel", "Must have at least one channel selected"));
}

TEST_F(ParamsTest, Reports)
{
    std::string text;
    CParams().DumpSurveyParameters(system, LineWriter::Into(text), "|");
    EXPECT_EQ(text, "|CURRENT SURVEY PARAMETERS:|--------------------------||"
                    "Acquisition Parameters Were Not Created Yet||");

    params.m_nSRateNdx = 2;
    params.m_iPhoneLocation[1] = 1250;
    params.FreezeChannels({1});
    params.m_bDiskDriveSwitching = true;
    params.m_DiskDrive[1].DiskPath = "Q:\\Data";
    params.DumpSurveyParameters(system, LineWriter::Into(text), "|");
    for (const char* line :
         {"||Acquisition Parameters:|----------------------|Sample Interval 62.500 usec |",
          "|Drive 1 - data path C:\\Data, size limit 100000 MB|", "|Drive 2 - data path Q:\\Data is not available|",
          "|Saving to disk - Next File Number is 1 - Data Dir is C:\\1000 - |",
          "|Phone    2:      DATA    FROZEN   Low Gain ( 0 DB)  Location 12.50 Meters|",
          "||One or more channels is frozen ||||"})
        EXPECT_THAT(text, HasSubstr(line));
    EXPECT_FALSE(params.m_DiskDrive[1].bEnabled);

    text = MemberList(params);
    for (const char* line : {"\nm_nBaseLen=  1024\nm_nChannels =  24\n", "\nm_fGatherEndTime[2]= 2.048\n",
                             "\nm_bMaxBadShotPhone= =  0\n", "\nm_PilotDispParams.fStartTime=  -10.000000\n",
                             "\nm_iPhoneLocation[1] =  12.5\n", "\nm_TraceTypeAuxDisp.m_sChannelsSelected =  *\n"})
        EXPECT_THAT(text, HasSubstr(line));
    EXPECT_THAT(text, Not(HasSubstr("m_iFreeze[24]")));
}

TEST(LiveParams, ASnapshotKeepsItsSettingsAndSharesTheCounters)
{
    LiveParams live;
    const ParamsSnapshot old = live.Snapshot();
    CParams copy = live.Live();
    copy.m_nDelay = 5;
    copy.m_nNextFileNum = 50;
    EXPECT_EQ(old->m_nNextFileNum, 1);

    live.Live() = copy;
    EXPECT_EQ(live.Snapshot()->m_nDelay, 0);
    live.Publish();
    ++old->m_nNextFileNum;
    old->m_DiskDrive[2].fDiskSizeLeft = 7;
    EXPECT_EQ(old->m_nDelay, 0);
    EXPECT_EQ(live.Snapshot()->m_nDelay, 5);
    EXPECT_EQ(live.Snapshot()->m_nNextFileNum, 51);
    EXPECT_EQ(live.Live().m_DiskDrive[2].fDiskSizeLeft, 7);
}

TEST(LiveParams, WorkersLoseNoChangeAndSeeNoHalfOfOne)
{
    constexpr int kRounds = 200;
    LiveParams live;
    std::jthread worker([&] {
        for (int i = 1; i <= kRounds; ++i) {
            live.Change([](CParams& params) { ++params.m_nTapeSkip; });
            const ParamsSnapshot params = live.Snapshot();
            EXPECT_EQ(params->m_nTapeSkip, 10 + i);
            EXPECT_EQ(params->m_nAcqLen, params->m_nRecordLen);
            ++params->m_iFileCounter;
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        CParams& params = live.Live();
        params.m_nRecordLen = params.m_nAcqLen = i;
        ++params.m_iFileCounter;
        live.Publish();
    }
    worker.join();
    EXPECT_EQ(live.Live().m_nTapeSkip, 10 + kRounds);
    EXPECT_EQ(live.Live().m_iFileCounter, 2 * kRounds);
}

} // namespace
