#include "core/logging/line_writer.h"
#include "dialogs/acquisition/acq_correlation_dlg.h"
#include "dialogs/acquisition/acq_filter_dlg.h"
#include "dialogs/acquisition/acq_stack_dlg.h"
#include "dialogs/acquisition/acq_timing_dlg.h"
#include "dialogs/acquisition/advanced_options_dialog.h"
#include "dialogs/acquisition/calibrate_dlg.h"
#include "dialogs/acquisition/multi_spike_channel_dlg.h"
#include "dialogs/acquisition/preamp_gain_dlg.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "support/dialogs/dialog_driver.h"

#include <QTest>

using testing::HasSubstr;

namespace {

constexpr int kOneMillisecond = 6; // index into the sample intervals

CInitInfo System(int channels = 24)
{
    CInitInfo system;
    system.m_nNumChannels = channels;
    return system;
}

// Every stored member, for comparing two sets.
std::string Dump(const CParams& params)
{
    std::string dump;
    params.DumpParameterValues(LineWriter::Into(dump), "\n");
    return dump;
}

} // namespace

TEST(AcqTimingDlg, RefusesEachFaultAndCancelLeavesTheParameters)
{
    CParams params;
    params.m_nSRateNdx = kOneMillisecond;
    const CInitInfo system = System();
    const std::string before = Dump(params);
    CPQAcqTimingDlg dialog(params, system);
    DialogDriver ui(dialog);
    ui.Screenshot("acq_timing");

    struct Case {
        const char* field;
        const char* text;
        const char* refusal;
    };
    for (const Case& fault : {
             Case{"recordLength", "0.255", "Record length cannot be less than 0.256 secs (256 samples)"},
             Case{"recordLength", "16.385", "Record length cannot exceed 16.384 secs"},
             Case{"delay", "100.5", "Delay should be set between -16.384 Sec and 100 Sec"},
             Case{"delay", "-16.5", "Delay should be set between -16.384 Sec and 100 Sec"},
         }) {
        ui.Type("recordLength", "1");
        ui.Type("delay", "0");
        ui.Type(fault.field, fault.text);
        EXPECT_EQ(ui.Refusal(), fault.refusal) << fault.field << " " << fault.text;
        EXPECT_EQ(ui.Focused(), fault.field);
    }
    ui.Cancel();
    EXPECT_EQ(Dump(params), before);
}

TEST(AcqTimingDlg, StoresSamplesAndSwitchesToSeg2OnlyWhenTheOperatorAgrees)
{
    CParams params;
    params.m_fileType = FileType::SegY;
    params.m_nClateMode = StackMode::BeforeCorrelation;
    const CInitInfo system = System();
    CPQAcqTimingDlg dialog(params, system);
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Text("recordLength.label"), "Listen (Record) Length");

    ui.Choose("interval", "62.500 us");
    ui.Type("recordLength", "0.5");
    ui.Type("sweepLength", "-1");
    EXPECT_EQ(ui.Refusal(), "Sweep length cannot be zero");
    ui.Type("sweepLength", "0.25");
    ui.Type("delay", "-0.1");
    ui.Answer(BoxAnswer::No);
    EXPECT_THAT(ui.Refusal(), HasSubstr("Use SEG-2 format instead?"));
    EXPECT_EQ(params.m_fileType, FileType::SegY);
    EXPECT_EQ(params.m_nSRateNdx, AcquisitionParams::kDefaultSampleRateIndex);

    ui.Answer(BoxAnswer::Yes);
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_fileType, FileType::Seg2);
    EXPECT_EQ(params.m_nRecordLen, 8000);
    EXPECT_EQ(params.m_nPilotLen, 4000);
    EXPECT_EQ(params.m_nAcqLen, 12000);
    EXPECT_EQ(params.m_nDelay, -100);
}

TEST(AcqTimingDlg, ShowsTheFileSizeInKilobytesBelowOneMegabyte)
{
    CParams params;
    params.m_nSRateNdx = kOneMillisecond;
    const CInitInfo system = System(1);
    CPQAcqTimingDlg dialog(params, system);
    DialogDriver ui(dialog);
    ui.Type("recordLength", "262.143"); // one sample short of a megabyte
    EXPECT_THAT(ui.Text("information"), HasSubstr("= 1024.00 KB"));
    ui.Type("recordLength", "262.144");
    EXPECT_THAT(ui.Text("information"), HasSubstr("= 1.00 MB"));
}

TEST(AcqStackDlg, ChecksTheLimitAndAsksFirstBeforeFrozenChannelsAreLost)
{
    CParams params;
    params.m_nClateMode = StackMode::StackOnly;
    params.m_iFreeze[3] = true;
    const std::string before = Dump(params);
    CAcqStackDlg dialog(params);
    DialogDriver ui(dialog);
    ui.Screenshot("acq_stack");
    EXPECT_FALSE(ui.IsEnabled("mode.0"));
    EXPECT_TRUE(ui.IsVisible("polarity"));

    ui.Type("stackLimit", "32768");
    EXPECT_EQ(ui.Refusal(), "Stack limit must be greater than zero and less than 32768");
    ui.Type("stackLimit", "32767");
    ui.Choose("mode", "Replace");
    EXPECT_EQ(ui.Text("description"), "Send, Save Data And Clear Memory For Every Shot");
    ui.Answer(BoxAnswer::No);
    EXPECT_THAT(ui.Refusal(), HasSubstr("SOME CHANNELS ARE STILL FROZEN"));
    EXPECT_EQ(Dump(params), before);

    ui.Answer(BoxAnswer::Yes);
    EXPECT_TRUE(ui.Ok());
    EXPECT_TRUE(dialog.MayDestroyFrozenChannels());
    EXPECT_EQ(params.m_nClateMode, StackMode::Replace);
    EXPECT_EQ(params.m_nStackLim, 1);
}

TEST(AcqStackDlg, AutoStackWithoutIntermediateStacksKeepsNoUnstackDelay)
{
    CParams params;
    params.m_nClateMode = StackMode::StackOnly;
    params.m_iUnstackDelay = 9;
    CAcqStackDlg dialog(params);
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsVisible("unstackDelay"));
    ui.SetChecked("intermediateStacks");
    EXPECT_TRUE(ui.IsVisible("unstackDelay"));
    ui.SetChecked("intermediateStacks", false);
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_iUnstackDelay, 0);
}

TEST(AcqStackDlg, RandomSourceCannotStackBeforeCorrelation)
{
    CParams params;
    params.m_nClateMode = StackMode::BeforeCorrelation;
    params.m_iAcqCorrelationType = CorrelationType::RandomSource;
    CAcqStackDlg dialog(params);
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Text("mode"), "Stack After Correlation");
    EXPECT_FALSE(ui.IsEnabled("mode.0"));
    EXPECT_FALSE(ui.IsEnabled("mode.2"));
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_nClateMode, StackMode::AfterCorrelation);
}

TEST(UnstackDlg, KeepsTheStackWhenLeftAlone)
{
    CUnstackDlg dialog(1);
    DialogDriver ui(dialog);
    ui.Screenshot("unstack");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.IsOpen(); }, 3000));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(AcqFilterDlg, OffersOnlyTheFiltersOfTheSampleRate)
{
    CInitInfo system = System();
    ASSERT_GE(system.GetNumFilters(), 1);
    CParams params;
    params.m_nFilt1Ndx = 999; // not in the catalogue: the first item is selected
    CAcqFilterDlg dialog(params, system);
    DialogDriver ui(dialog);
    ui.Screenshot("acq_filter");
    std::vector<std::string> valid;
    for (int i = 0; i < system.GetNumFilters(); ++i)
        if (system.IsFilterValidForSampleRate(params.m_nSRateNdx, i))
            valid.push_back(system.GetFilterDisplayName(i));
    EXPECT_EQ(ui.Items("filter1"), valid);
    EXPECT_EQ(ui.Text("filter1"), valid.front());
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_nFilt1Ndx, 0);
}

TEST(PreampGainDlg, OpensAStoredRollStyleOnAllLowGainAndStoresOnlyOnOk)
{
    CParams params;
    params.m_GainStyle = GainStyle::Roll;
    const CInitInfo system = System();
    {
        CPJPreampGainDlg dialog(params, system);
        DialogDriver ui(dialog);
        ui.Screenshot("preamp_gain");
        EXPECT_EQ(ui.Text("gainStyle"), "All Low Gain");
        ui.Choose("gainStyle", "All High Gain");
        ui.Cancel();
    }
    EXPECT_EQ(params.m_GainStyle, GainStyle::Roll);
    CPJPreampGainDlg dialog(params, system);
    DialogDriver ui(dialog);
    ui.Choose("gainStyle", "All High Gain");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_GainStyle, GainStyle::AllHigh);
    EXPECT_TRUE(params.IsHighGain(0));
}

TEST(AdvancedAndCalibrationDialogs, ReturnWhatTheyWereGivenAndRefuseABadCount)
{
    CParams params;
    params.m_bUseADC_HPFilter = false;
    params.m_bContinuousAcquisition = true;
    {
        CAdvancedOptionsDialog dialog(params);
        DialogDriver ui(dialog);
        ui.Screenshot("advanced_options");
        EXPECT_TRUE(ui.Ok());
    }
    EXPECT_FALSE(params.m_bUseADC_HPFilter);
    EXPECT_TRUE(params.m_bSubSampleTiming);
    EXPECT_TRUE(params.m_bContinuousAcquisition);

    params.m_iCalibrationMode = CalibrationMode::EveryNthSave;
    CCalibrateDlg dialog(params);
    DialogDriver ui(dialog);
    ui.Screenshot("calibrate");
    EXPECT_EQ(ui.Text("mode"), "Calibrate Every");
    ui.Type("saves", "-1");
    EXPECT_NE(ui.Refusal(), "");
    ui.Type("saves", "5");
    ui.Choose("mode", "Calibrate Every Shot");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_iCalibrationMode, CalibrationMode::EveryShot);
    EXPECT_EQ(params.m_uiCalibrateEveryNSave, 5);
}

TEST(MultiSpikeChannelDlg, RefusesAChannelTwiceButNotTwoUnusedRows)
{
    CSpike spike;
    CSpike display;
    display.m_SpikeParam[0].m_iSpikeChannel = 7;
    display.m_bAddChannelOnly = true;
    CMultiSpikeChannelDlg dialog(spike, display);
    DialogDriver ui(dialog);
    ui.Screenshot("multi_spike_channel");
    ui.Type("channel1", "3");
    ui.Type("channel2", "3");
    EXPECT_EQ(ui.Refusal(), "Channel number 3 has been selected several times. You cannot select duplicate channel");
    EXPECT_EQ(spike.m_SpikeParam[0].m_iSpikeChannel, -1);
    ui.Click("copyDisplay");
    EXPECT_EQ(ui.Text("channel1"), "7");
    EXPECT_TRUE(ui.IsChecked("addOnly"));
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(spike.m_SpikeParam[0].m_iSpikeChannel, 7);
    EXPECT_EQ(spike.m_SpikeParam[1].m_iSpikeChannel, -1);
    EXPECT_TRUE(spike.m_bAddChannelOnly);
}

TEST(AcqCorrelationDlg, RefusesANegativeSweepOrAFactorOutOfRangeAndCancelLeavesTheParameters)
{
    CParams params;
    params.m_nClateMode = StackMode::Replace;
    const CInitInfo system = System();
    const std::string before = Dump(params);
    CAcqCorrelationDlg dialog(params, system, {});
    DialogDriver ui(dialog);
    ui.Choose("type", "Enable Standard Correlation");
    ui.Screenshot("acq_correlation");
    ui.Type("pilot", "3");
    ui.Type("listen", "1.024");
    for (const char* sweep : {"0", "-2"}) {
        ui.Type("sweep", sweep);
        EXPECT_EQ(ui.Refusal(), "Please enter the sweep length next") << sweep;
        EXPECT_EQ(ui.Focused(), "sweep");
    }
    ui.Type("sweep", "2");
    // The pilot's quality is calibrated for random sources only.
    ui.Choose("type", "Enable Random Source Correlation");
    for (const char* factor : {"0", "200000"}) {
        ui.Type("calibration", factor);
        EXPECT_NE(ui.Refusal(), "") << factor;
        EXPECT_EQ(ui.Focused(), "calibration");
    }
    ui.Type("calibration", "2.5");
    ui.Cancel();
    EXPECT_EQ(Dump(params), before);
}

TEST(AcqCorrelationDlg, StandardCorrelationStoresThePilotAndTheLengths)
{
    CParams params;
    params.m_nSRateNdx = kOneMillisecond;
    params.m_nClateMode = StackMode::Replace;
    const CInitInfo system = System();
    CAcqCorrelationDlg dialog(params, system, {});
    DialogDriver ui(dialog);
    ui.Choose("type", "Enable Standard Correlation");
    ui.Type("pilot", "3");
    ui.Type("listen", "1.024");
    ui.Type("sweep", "2");
    ASSERT_TRUE(ui.Ok()) << ui.Refusal();
    EXPECT_EQ(params.m_iAcqCorrelationType, CorrelationType::Standard);
    EXPECT_EQ(params.m_PilotChanl, 3);
    EXPECT_EQ(params.m_iChanlMode[2], ChannelMode::Pilot);
    EXPECT_EQ(params.m_nRecordLen, 1024);
    EXPECT_EQ(params.m_nPilotLen, 2000);
    EXPECT_EQ(params.m_nAcqLen, 3024);
}
