#include "dialogs/acquisition/display_minisosie_dlg.h"

#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "widgets/message_dialog.h"

#include <cmath>
#include <fmt/printf.h>

namespace {

constexpr const char* kFromAcquisitionMenu = "\nSet wacker channel from acquisition correlation menu";

} // namespace

CDisplayMinisosieDlg::CDisplayMinisosieDlg(CParams& params, const CInitInfo& system, CurrentRecord current,
                                           RefreshShotWindow refresh, QWidget* parent)
    : CorrelationDlg("Display Correlation Parameters", params, system, CorrelationSettings::Use::Display,
                     std::move(refresh), parent),
      m_currentRecord(std::move(current))
{
    // The channels are those of the acquisition, shown and not edited here.
    const CSpike& spike = params.m_SpikeA;
    for (int i = 0; i < CSpike::kSpikeChannels; ++i) {
        m_wackerLabels[i]->Set(fmt::sprintf("Wacker %d Channel # %d", i + 1, spike.m_SpikeParam[i].m_iSpikeChannel));
        HideControl(fmt::format("channel{}", i + 1));
    }
    const int pilot = params.m_CorrelationA.m_iPilotChannel;
    m_pilot->Set(pilot);
    m_pilot->Show(false);
    m_pilotLabel->Shows([this, pilot] {
        return Type() == CorrelationType::Standard ? fmt::sprintf("Pilot Channel # %d", pilot)
                                                   : fmt::sprintf("Destination Channel Use Pilot # %d", pilot);
    });
    m_pilotLabel->VisibleWhen([this] { return Type() != CorrelationType::None || m_spikeOn->Value(); });

    const auto type = [this] { return Type(); };
    m_sweep->VisibleWhen([type] { return type() != CorrelationType::None; });
    m_wackerSection->VisibleWhen([type] { return type() != CorrelationType::Standard; });
    m_spikeSection->VisibleWhen([type] { return type() != CorrelationType::Standard; });
    m_filterSection->VisibleWhen([type] { return type() != CorrelationType::None; });
    m_qcSection->VisibleWhen([type] { return type() != CorrelationType::None; });
    m_calibrate = &m_qcSection->Button("calibrate", "Calibrate (If this pilot is the best)", [this] { Calibrate(); });
    m_calibrate->VisibleWhen([this] { return Type() != CorrelationType::None && CorrelatedRecord(); });

    m_extraButton = &AddButton("apply", "Apply New Parameters", [this] { ApplyAndRefresh(); });
    OnCheck([this] { return CheckChannels(); });
    OnStore([this] { Store(); });
}

const CSeisData* CDisplayMinisosieDlg::CorrelatedRecord() const
{
    const CSeisData* record = m_currentRecord ? m_currentRecord() : nullptr;
    return record && record->m_processingState == ProcessingState::Correlated ? record : nullptr;
}

bool CDisplayMinisosieDlg::CheckChannels()
{
    const CSpike spike = m_spikeFields.Read(m_params.m_SpikeA);
    if ((Type() == CorrelationType::None && m_spikeOn->Value()) || Type() == CorrelationType::RandomSource) {
        const int duplicate = spike.FindDuplicateSpikeChannel();
        if (duplicate > 0)
            return Refuse(fmt::sprintf("Wacker channel number %d has been selected several times.\nYou cannot "
                                       "select duplicate channel.%s",
                                       duplicate, kFromAcquisitionMenu));
        for (const int channel : WackerChannels())
            if (channel > m_channels)
                return Refuse(fmt::sprintf("Wacker channel number %d is greater that total channel.%s", channel,
                                           kFromAcquisitionMenu));
        if (WackerChannels().empty())
            return Refuse(std::string("No wacker channel has been defined.") + kFromAcquisitionMenu);
    }
    const int pilot = m_pilot->Value();
    if ((Type() != CorrelationType::None || m_spikeOn->Value()) && !IsChannel(pilot))
        return Refuse(fmt::sprintf(
            "Pilot channel number %d is invalid.\nPlease set pilot number from acquisition correlation menu", pilot));
    return true;
}

void CDisplayMinisosieDlg::Store()
{
    CorrelationSettings settings = Entered();
    if (Type() == CorrelationType::Standard)
        settings.spike.m_bSpikeOn = false;
    settings.spike.m_bAddChannelOnly = Type() == CorrelationType::RandomSource && !settings.spike.m_bSpikeOn;
    const int pilot = m_pilot->Value();
    settings.spike.m_iPilotChannel = pilot;
    settings.correlation.m_iPilotChannel = pilot;
    // The pilot filters filter the pilot channel only.
    const std::string channel = std::to_string(pilot);
    settings.lowCut.m_ChannelSelect.SetText(channel);
    settings.highCut.m_ChannelSelect.SetText(channel);
    settings.notch.m_ChannelSelect.SetText(channel);
    settings.StoreIn(m_params, CorrelationSettings::Use::Display);
}

void CDisplayMinisosieDlg::ApplyAndRefresh()
{
    if (Apply() && m_refreshShotWindow)
        m_refreshShotWindow();
}

void CDisplayMinisosieDlg::Calibrate()
{
    const CSeisData* record = CorrelatedRecord();
    if (!record)
        return;
    const double quality = record->m_lfPilotQuality;
    if (!(quality >= 0)) {
        ShowMessage(this, "To apply new calibration you must first correlate data");
        return;
    }
    const double factor = 10 / std::max(quality, 0.00001) * record->m_Correlation.m_fPilotQualityCalibrationFactor;
    m_calibration->Edit()->setText(QString::fromStdString(fmt::sprintf("%f", factor)));
    ApplyAndRefresh();
}
