#include "dialogs/acquisition/acq_correlation_dlg.h"

#include "dialogs/acquisition/record_length_rules.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "widgets/message_dialog.h"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace {

bool Correlates(StackMode mode)
{
    return mode == StackMode::BeforeCorrelation || mode == StackMode::AfterCorrelation;
}

// The display's correlation is off, with every part of it.
void DisableDisplayCorrelation(CParams& params)
{
    params.m_iDisplayCorrelationType = CorrelationType::None;
    params.m_SpikeA.m_bSpikeOn = false;
    params.m_CorrelationA.m_bCorrelationOn = false;
    params.m_bDisplayEnablePilotFrqFilter = false;
    params.m_DisplayPilotHighPassFilter.SetEnable(false);
    params.m_DisplayPilotLowPassFilter.SetEnable(false);
    params.m_DisplayPilotStopBandFilter.SetEnable(false);
}

} // namespace

CAcqCorrelationDlg::CAcqCorrelationDlg(CParams& params, const CInitInfo& system, RefreshShotWindow refresh,
                                       QWidget* parent)
    : CorrelationDlg("Acquisition Correlation Parameters", params, system, CorrelationSettings::Use::Acquisition,
                     std::move(refresh), parent),
      m_openedMode(params.m_nClateMode), m_openedPilot(params.m_PilotChanl)
{
    CorrelationSettings settings = CorrelationSettings::Of(params, CorrelationSettings::Use::Acquisition);
    // A stored type means nothing while the stack mode does not correlate.
    if (!Correlates(m_openedMode))
        settings.type = CorrelationType::None;
    settings.correlation.m_iPilotChannel = params.m_PilotChanl;
    settings.correlation.m_fPilotLenInSec = static_cast<float>(params.GetPilotLengthSec());
    settings.spike.m_bMaximizePilotChannel = true;
    ShowSettings(settings);

    const double baseSamples =
        params.m_fileType == FileType::Seg2 ? system.m_nBaseLen : std::min(system.m_nBaseLen, kMaxSegDySamples);
    m_listen->Set(params.GetRecordLengthSec());
    m_listen->Range(0, baseSamples * IntervalSec());

    const auto type = [this] { return Type(); };
    m_sweep->VisibleWhen([type] { return type() != CorrelationType::None; });
    m_listen->VisibleWhen([type] { return type() != CorrelationType::None; });
    m_pilot->VisibleWhen([type] { return type() != CorrelationType::RandomSource; });
    m_wackerSection->VisibleWhen([type] { return type() != CorrelationType::Standard; });
    m_spikeSection->VisibleWhen([type] { return type() == CorrelationType::RandomSource; });
    m_filterSection->VisibleWhen([type] { return type() == CorrelationType::RandomSource; });
    m_qcSection->VisibleWhen([type] { return type() == CorrelationType::RandomSource; });
    m_pilotLabel->Show(false);

    m_extraButton = &AddButton("copyDisplay", "Copy Settings From Display Correlation", [this] { CopyFromDisplay(); });
    m_extraButton->VisibleWhen([this] { return m_params.m_iDisplayCorrelationType != CorrelationType::None; });

    OnCheck([this] { return CheckLengths(); });
    OnCheck([this] { return CheckWackers(); });
    OnCheck([this] { return AskAboutDisplayCorrelation(); });
    OnStore([this] { Store(); });
}

double CAcqCorrelationDlg::IntervalSec() const
{
    return m_params.GetSampleIntervalNs() / 1e9;
}

StackMode CAcqCorrelationDlg::WorkingMode() const
{
    StackMode mode = m_openedMode;
    if (Type() == CorrelationType::None) {
        if (Correlates(mode))
            mode = StackMode::StackOnly;
    } else if (!Correlates(mode))
        mode = StackMode::BeforeCorrelation;
    if (Type() == CorrelationType::RandomSource && mode == StackMode::BeforeCorrelation)
        mode = StackMode::AfterCorrelation;
    return mode;
}

int CAcqCorrelationDlg::PilotChannel() const
{
    return Type() == CorrelationType::RandomSource ? -1 : m_pilot->Value();
}

ChannelMode CAcqCorrelationDlg::ModeAfterPilotRelease(int number) const
{
    if (number == m_openedPilot)
        return number >= m_system.m_nFirstAuxChanl ? ChannelMode::Aux : ChannelMode::Data;
    return m_params.m_iChanlMode.at(number - 1);
}

void CAcqCorrelationDlg::CopyFromDisplay()
{
    if (m_params.m_iDisplayCorrelationType == CorrelationType::None)
        return;
    CorrelationSettings display = CorrelationSettings::Of(m_params, CorrelationSettings::Use::Display);
    display.spike.m_iPilotChannel = display.correlation.m_iPilotChannel;
    const double listen = m_params.GetRecordLengthSec() - display.correlation.m_fPilotLenInSec;
    ShowSettings(display);
    if (listen > 0.01)
        m_listen->Set(listen);
}

bool CAcqCorrelationDlg::CheckLengths()
{
    const StackMode mode = WorkingMode();
    const double listen = m_listen->Value();
    const double sweep = m_sweep->Value();
    if (Correlates(mode)) {
        const bool preview = mode == StackMode::BeforeCorrelation && m_params.m_bSendPreviewData;
        int limit = preview ? m_system.m_nBaseLen : m_system.m_nMaxAcqLen;
        if (m_params.m_fileType != FileType::Seg2)
            limit = std::min(limit, kMaxSegDySamples);
        limit = std::min(limit, kMaxCorrelatedSamples);
        const double limitSec = limit * IntervalSec();
        if (listen + sweep > limitSec + IntervalSec() / 2)
            return m_listen->Refuse(fmt::sprintf("Listen length + sweep length cannot exceed %.3f secs", limitSec));
        if (Type() == CorrelationType::Standard && !IsChannel(m_pilot->Value()))
            return m_pilot->Refuse("INVALID PILOT CHANNEL");
        if (Type() == CorrelationType::RandomSource && WackerChannels().empty())
            return m_wackerSection->Refuse("*** NO WACKER CHANNEL HAS BEEN SELECTED ***\nEnable one or more wacker "
                                           "channel or disable random source correlation\n");
        // A negative sweep would reach the boards as a huge length: it is refused like a missing one.
        if (sweep <= 0)
            return m_sweep->Refuse("Please enter the sweep length next");
    }
    if (m_params.m_fileType == FileType::SegD && m_params.m_iSegDRevision == 0 &&
        !IsSegD8048Length(listen, IntervalSec()))
        return m_listen->Refuse("*** INVALID RECORD LENGTH ***\nRecord length must be a multiple of 0.512 sec \nfrom "
                                "0.512 sec to 101.888 sec in SEG-D 8048 format");
    return true;
}

bool CAcqCorrelationDlg::CheckWackers()
{
    if (Type() == CorrelationType::Standard)
        return true;
    const std::string duplicate = DuplicateWackerFault(m_spikeFields.Read({}));
    if (!duplicate.empty())
        return m_wackerSection->Refuse(duplicate);
    for (const int channel : WackerChannels()) {
        if (channel > m_channels)
            return m_wackerSection->Refuse(fmt::sprintf("Channel number %d is greater that total channel.", channel));
        const ChannelMode mode = ModeAfterPilotRelease(channel);
        const char* kind = mode == ChannelMode::Aux ? "an AUX" : mode == ChannelMode::Pilot ? "a PILOT" : nullptr;
        if (kind && !Confirm(this,
                             fmt::sprintf("Channel number %d is %s.\n\nAre you sure you want to set it to a WACKER ?",
                                          channel, kind),
                             BoxDefault::Second))
            return false;
    }
    return true;
}

bool CAcqCorrelationDlg::AskAboutDisplayCorrelation()
{
    m_disableDisplayCorrelation = false;
    const bool displayCorrelates =
        m_params.m_iDisplayCorrelationType != CorrelationType::None || m_params.m_SpikeA.m_bSpikeOn;
    if (Type() != CorrelationType::None && displayCorrelates)
        m_disableDisplayCorrelation =
            Confirm(this,
                    "You have enable acquisition correlation but display correlation is still enable.\n\nDo you "
                    "want to disable display Correlation?",
                    BoxDefault::Second);
    return true;
}

void CAcqCorrelationDlg::Store()
{
    const StackMode mode = WorkingMode();
    const double listen = m_listen->Value();
    const double sweep = m_sweep->Value();
    const double acquisition = Correlates(mode) ? listen + sweep : listen;
    const auto samples = [this](double seconds) { return static_cast<int>(std::lround(seconds / IntervalSec())); };
    if (samples(listen) != m_params.m_nRecordLen)
        m_params.m_bDoSegYReelHeader = true;
    m_params.m_nAcqLen = samples(acquisition);
    m_params.m_nPilotLen = samples(sweep);
    m_params.m_nRecordLen = samples(listen);
    m_params.m_nClateMode = mode;
    if (mode == StackMode::Replace)
        m_params.m_nStackLim = 1;
    if (mode != StackMode::StackOnly)
        m_params.m_bStackPolarityPositive = true;

    const int pilot = PilotChannel();
    CorrelationSettings settings = Entered();
    if (Type() != CorrelationType::RandomSource)
        settings.spike.m_bSpikeOn = false;
    if (Type() == CorrelationType::Standard)
        for (CSpikeParam& wacker : settings.spike.m_SpikeParam)
            wacker.m_iSpikeChannel = -1;
    settings.spike.m_iPilotChannel = pilot;
    for (CSpikeParam& wacker : settings.spike.m_SpikeParam)
        if (wacker.m_iSpikeChannel == pilot)
            wacker.m_iSpikeChannel = -1;
    settings.correlation.m_iPilotChannel = pilot;
    StoreChannels(pilot);
    m_params.m_PilotChanl = pilot;
    settings.StoreIn(m_params, CorrelationSettings::Use::Acquisition);
    for (int i = 0; i < m_params.m_nChannels && i < kMaxChannels; ++i)
        if (m_params.m_iChanlMode[i] == ChannelMode::Wacker)
            m_params.m_iChanlMode[i] = ChannelMode::Data;
    for (const CSpikeParam& wacker : settings.spike.m_SpikeParam)
        if (IsChannel(wacker.m_iSpikeChannel))
            m_params.m_iChanlMode.at(wacker.m_iSpikeChannel - 1) = ChannelMode::Wacker;

    bool refresh = false;
    if (m_disableDisplayCorrelation) {
        DisableDisplayCorrelation(m_params);
        refresh = true;
    }
    refresh |= m_params.SyncSpikeChannels();
    refresh |= m_params.SyncPilotChannel();
    if (refresh && m_refreshShotWindow)
        m_refreshShotWindow();
}

void CAcqCorrelationDlg::StoreChannels(int pilot)
{
    if (IsChannel(m_openedPilot))
        m_params.m_iChanlMode.at(m_openedPilot - 1) = ModeAfterPilotRelease(m_openedPilot);
    if (IsChannel(pilot)) {
        m_params.m_iChanlMode.at(pilot - 1) = ChannelMode::Pilot;
        m_params.ClearSpikeChannel(pilot - 1);
    }
}
