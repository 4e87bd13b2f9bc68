#include "dialogs/acquisition/correlation_dlg.h"

#include "model/config/init_info.h"
#include "model/params/params.h"

#include <fmt/printf.h>
#include <limits>

namespace {

constexpr float kLowestCalibration = 0.00001f;
constexpr float kHighestCalibration = 100000;

} // namespace

CorrelationSettings CorrelationSettings::Of(const CParams& params, Use use)
{
    if (use == Use::Acquisition)
        return {params.m_iAcqCorrelationType,    params.m_SpikeC,
                params.m_CorrelationC,           params.m_bAcqEnablePilotFrqFilter,
                params.m_AcqPilotHighPassFilter, params.m_AcqPilotLowPassFilter,
                params.m_AcqPilotStopBandFilter};
    return {params.m_iDisplayCorrelationType,
            params.m_SpikeA,
            params.m_CorrelationA,
            params.m_bDisplayEnablePilotFrqFilter,
            params.m_DisplayPilotHighPassFilter,
            params.m_DisplayPilotLowPassFilter,
            params.m_DisplayPilotStopBandFilter};
}

void CorrelationSettings::StoreIn(CParams& params, Use use) const
{
    CorrelationSettings stored = *this;
    stored.lowCut.SetEnable(filterPilot && lowCut.GetCutFrequency() > 0);
    stored.highCut.SetEnable(filterPilot && highCut.GetCutFrequency() > 0);
    stored.notch.SetEnable(filterPilot && notch.GetCutFrequency() > 0);
    if (use == Use::Acquisition) {
        params.m_SpikeC = stored.spike;
        params.m_CorrelationC = stored.correlation;
        params.m_bAcqEnablePilotFrqFilter = stored.filterPilot;
        params.m_AcqPilotHighPassFilter = stored.lowCut;
        params.m_AcqPilotLowPassFilter = stored.highCut;
        params.m_AcqPilotStopBandFilter = stored.notch;
        params.m_iAcqCorrelationType = stored.type;
    } else {
        params.m_SpikeA = stored.spike;
        params.m_CorrelationA = stored.correlation;
        params.m_bDisplayEnablePilotFrqFilter = stored.filterPilot;
        params.m_DisplayPilotHighPassFilter = stored.lowCut;
        params.m_DisplayPilotLowPassFilter = stored.highCut;
        params.m_DisplayPilotStopBandFilter = stored.notch;
        params.m_iDisplayCorrelationType = stored.type;
    }
}

CorrelationDlg::CorrelationDlg(const std::string& caption, CParams& params, const CInitInfo& system,
                               CorrelationSettings::Use use, RefreshShotWindow refresh, QWidget* parent)
    : CZovDialog(caption, parent), m_params(params), m_system(system), m_channels(system.GetTotalChannels()),
      m_refreshShotWindow(std::move(refresh)), m_opened(CorrelationSettings::Of(params, use))
{
    m_opened.spike.m_bMaximizePilotChannel = true;
    Form& form = Body();
    Form& top = form.Row();
    m_type = &top.Group("Correlation")
                  .Radios("type", m_opened.type,
                          {{"Disable Correlation", CorrelationType::None},
                           {"Enable Standard Correlation", CorrelationType::Standard},
                           {"Enable Random Source Correlation", CorrelationType::RandomSource}});
    AddLengths(top, use, m_opened);

    Form& middle = form.Row();
    AddWackers(middle, m_opened);
    AddPilotFilter(middle, m_opened);

    m_qcSection = &form.Group("Pilot QC Calibration", "qcSection");
    m_calibration =
        &m_qcSection->Number("calibration", "Calibration Factor", m_opened.correlation.m_fPilotQualityCalibrationFactor)
             .Range(kLowestCalibration, kHighestCalibration);
}

void CorrelationDlg::AddLengths(Form& form, CorrelationSettings::Use use, const CorrelationSettings& settings)
{
    m_lengths = &form.Column();
    if (use == CorrelationSettings::Use::Acquisition)
        m_listen = &m_lengths->Number("listen", "Listen Time", 0.0).Format("%g").Unit("Sec");
    m_sweep = &m_lengths->Number("sweep", "Sweep Length", static_cast<double>(settings.correlation.m_fPilotLenInSec))
                   .Format("%g")
                   .Unit("Sec");
    const int pilot = settings.type == CorrelationType::RandomSource ? settings.spike.m_iPilotChannel
                                                                     : settings.correlation.m_iPilotChannel;
    m_pilot = &m_lengths->Number("pilot", "Pilot Channel #", pilot);
    m_pilotLabel = &m_lengths->Label("pilotLabel", "");
}

void CorrelationDlg::AddWackers(Form& form, const CorrelationSettings& settings)
{
    Form& column = form.Column();
    m_wackerSection = &column.Group("Wackers", "wackerSection");
    for (int i = 0; i < CSpike::kSpikeChannels; ++i) {
        Form& row = m_wackerSection->Row();
        m_wackerLabels[i] = &row.Label(fmt::format("wackerLabel{}", i + 1), fmt::format("Wacker {} Channel #", i + 1));
        m_spikeFields.AddChannel(row, i).OnChange([this] { Refresh(); });
    }
    m_spikeSection = &column.Group("Wacker Spike Filter", "spikeSection");
    m_spikeOn = &m_spikeSection->Check("spikeOn", "Enable Spike Filter On Wacker", settings.spike.m_bSpikeOn);
    Form& grid = m_spikeSection->Grid(3);
    grid.Skip();
    grid.Label("thresholdHeading", "Amplitude Threshold (mV)").EnabledWhen([this] { return m_spikeOn->Value(); });
    grid.Label("holdoffHeading", "Holdoff Time (ms)").EnabledWhen([this] { return m_spikeOn->Value(); });
    for (int i = 0; i < CSpike::kSpikeChannels; ++i) {
        grid.Label(fmt::format("Wacker {}", i + 1));
        m_spikeFields.AddThreshold(grid, i).EnabledWhen([this, i] { return WackerRowIsLive(i); });
        m_spikeFields.AddHoldoff(grid, i).EnabledWhen([this, i] { return WackerRowIsLive(i); });
    }
    m_spikeFields.Show(settings.spike);
}

void CorrelationDlg::AddPilotFilter(Form& form, const CorrelationSettings& settings)
{
    m_filterSection = &form.Group("Pilot Frequency Filter", "filterSection");
    m_filterPilot = &m_filterSection->Check("filterPilot", "Enable Frequency Filter On Pilot", settings.filterPilot);
    const auto cut = [this](const std::string& name, const std::string& label, double hz) -> NumberField<double>& {
        return m_filterSection->Number(name, label, hz)
            .Range(0, std::numeric_limits<int>::max())
            .Format("%g")
            .Unit("Hz")
            .EnabledWhen([this] { return m_filterPilot->Value(); });
    };
    m_highCut = &cut("highCut", "High Cut", settings.highCut.GetCutFrequency());
    m_lowCut = &cut("lowCut", "Low Cut", settings.lowCut.GetCutFrequency());
    m_notch = &cut("notch", "Notch", settings.notch.GetCutFrequency());
}

bool CorrelationDlg::WackerRowIsLive(int wacker) const
{
    return m_spikeOn->Value() && IsChannel(m_spikeFields.Channel(wacker));
}

void CorrelationDlg::ShowSettings(const CorrelationSettings& settings)
{
    m_type->Set(settings.type);
    m_sweep->Set(settings.correlation.m_fPilotLenInSec);
    m_pilot->Set(settings.correlation.m_iPilotChannel);
    m_spikeFields.Show(settings.spike);
    m_spikeOn->Set(settings.spike.m_bSpikeOn);
    m_filterPilot->Set(settings.filterPilot);
    m_highCut->Set(settings.highCut.GetCutFrequency());
    m_lowCut->Set(settings.lowCut.GetCutFrequency());
    m_notch->Set(settings.notch.GetCutFrequency());
    m_calibration->Set(settings.correlation.m_fPilotQualityCalibrationFactor);
    m_opened.spike = settings.spike;
    m_opened.correlation = settings.correlation;
    m_opened.lowCut = settings.lowCut;
    m_opened.highCut = settings.highCut;
    m_opened.notch = settings.notch;
    Refresh();
}

CorrelationSettings CorrelationDlg::Entered() const
{
    CorrelationSettings entered = m_opened;
    entered.type = Type();
    entered.spike = m_spikeFields.Read(m_opened.spike);
    entered.spike.m_bSpikeOn = m_spikeOn->Value();
    entered.correlation.m_bCorrelationOn = Type() != CorrelationType::None;
    entered.correlation.m_iPilotChannel = m_pilot->Value();
    entered.correlation.m_fPilotLenInSec = static_cast<float>(m_sweep->Value());
    entered.correlation.m_fPilotQualityCalibrationFactor = m_calibration->Value();
    entered.filterPilot = m_filterPilot->Value();
    entered.highCut.SetCutFrequency(m_highCut->Value());
    entered.lowCut.SetCutFrequency(m_lowCut->Value());
    entered.notch.SetCutFrequency(m_notch->Value());
    return entered;
}

std::vector<int> CorrelationDlg::WackerChannels() const
{
    std::vector<int> channels;
    for (int i = 0; i < CSpike::kSpikeChannels; ++i)
        if (m_spikeFields.Channel(i) > 0)
            channels.push_back(m_spikeFields.Channel(i));
    return channels;
}
