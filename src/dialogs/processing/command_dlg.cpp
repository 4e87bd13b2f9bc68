#include "dialogs/processing/command_dlg.h"

#include "dialogs/processing/processing_keys.h"
#include "processing/channel_select.h"
#include "processing/commands/correlation_filter.h"
#include "processing/commands/frequency_filters.h"
#include "processing/commands/noise_suppression_filter.h"
#include "processing/commands/simple_filters.h"
#include "processing/commands/spike_filter.h"
#include "processing/processing_block.h"

#include <QKeyEvent>
#include <fmt/format.h>
#include <limits>

CGenericCmdDlg::CGenericCmdDlg(CGenericCmd& command, const std::string& title, CommandDialogInputs inputs,
                               QWidget* parent)
    : CZovDialog(title, parent), m_command(command), m_inputs(std::move(inputs))
{
    Form& form = Body();
    m_settings = &form.Column();
    form.Check("enable", "Enable Filter", &command.m_bCmdEnable).VisibleWhen([this] { return m_inputs.showEnable; });

    const bool display = IsDisplayMode();
    const bool canRun = static_cast<bool>(m_inputs.context.run);
    AddButton("runFilter", display ? "Test Filter" : "Run Filter Now", [this] { TestCommand(); }).Show(canRun);
    AddButton("runScript", display ? "Test Script" : "Run Script Now", [this] {
        TestScript();
    }).Show(canRun && m_inputs.script);
}

void CGenericCmdDlg::ShowParams()
{
    for (const auto& show : m_showParams)
        show();
}

void CGenericCmdDlg::TestCommand()
{
    // The test runs the command as it is entered.
    if (Apply() && m_inputs.context.run)
        m_inputs.context.run(1, nullptr, &m_command);
}

void CGenericCmdDlg::TestScript()
{
    if (m_inputs.script && Apply() && m_inputs.context.run)
        m_inputs.context.run(1, m_inputs.script, &m_command);
}

void CGenericCmdDlg::Step(int direction, bool second, bool fast, bool alt)
{
    // The step starts from what is entered, and the edits show where it led.
    if (!Apply())
        return;
    const int steps = fast ? kFastSteps : 1;
    if (second)
        direction > 0 ? m_command.IncreaseParam2(steps) : m_command.DecreaseParam2(steps);
    else
        direction > 0 ? m_command.IncreaseParam1(steps) : m_command.DecreaseParam1(steps);
    ShowParams();
    if (alt && IsDisplayMode())
        TestScript();
}

void CGenericCmdDlg::keyPressEvent(QKeyEvent* event)
{
    // An edit keeps the keys that it types, so they reach this only from the other controls.
    const auto key = ProcessingKeyOf(*event);
    if (!key) {
        CZovDialog::keyPressEvent(event);
        return;
    }
    const StepModifiers held = StepModifiersOf(*event);
    switch (*key) {
    case ProcessingKey::TestScript:
        if (IsDisplayMode())
            TestScript();
        break;
    case ProcessingKey::StepUp:
    case ProcessingKey::StepDown: Step(*key == ProcessingKey::StepUp ? 1 : -1, held.second, held.fast, held.alt); break;
    case ProcessingKey::TestCommand:
        if (IsDisplayMode())
            TestCommand();
        break;
    }
    event->accept();
}

namespace {

std::string ChannelFault(SelectionResult result)
{
    switch (result) {
    case SelectionResult::InvalidCharacter: return "Invalid channel string";
    case SelectionResult::InvalidChannel: return "Invalid channel selected";
    case SelectionResult::TooManyChannels: return "Too many channels specified";
    default: return {};
    }
}

} // namespace

CGenericFilterDlg::CGenericFilterDlg(CGenericFilter& filter, const std::string& title, const std::string& channelLabel,
                                     CommandDialogInputs inputs, QWidget* parent)
    : CGenericCmdDlg(filter, title, std::move(inputs), parent)
{
    Form& form = Body();
    form.Label("channelsLabel", channelLabel.empty() ? "Channel Number(s) (* for all Channels):" : channelLabel);
    auto& channels = form.Text("channels", "", filter.m_ChannelSelect.GetText());
    OnCheck([this, &channels] {
        CChannelSelect selection;
        selection.SetText(channels.Value());
        const SelectionResult result = selection.ComputeSelection(CChannelSelect::kMaxSelectableChannel);
        if (IsValid(result))
            return true;
        const std::string fault = ChannelFault(result);
        return fault.empty() ? false : channels.Refuse(fault);
    });
    OnStore([&filter, &channels] {
        filter.m_ChannelSelect.SetText(channels.Value());
        filter.m_ChannelSelect.ComputeSelection(CChannelSelect::kMaxSelectableChannel);
    });
}

namespace {

// The fields of the commands whose dialog is a CGenericFilterDlg with edits of its own.
class FrequencyFilterDlg : public CGenericFilterDlg {
public:
    FrequencyFilterDlg(CFrequencyFilter& filter, const std::string& title, bool hideRollOff, CommandDialogInputs inputs,
                       QWidget* parent)
        : CGenericFilterDlg(filter, title, "Channel Number(s) To Filter (* for all Channels):", std::move(inputs),
                            parent)
    {
        Setting("cutFrequency", "Cut Frequency", &filter.m_lfCutFrq)
            .Unit("Hz")
            .Range(0, std::numeric_limits<int>::max())
            .Format("%.3f");
        if (hideRollOff)
            return;
        auto& rollOff =
            Settings().Group("Roll Off", "rollOffGroup").Radios("rollOff", &filter.m_iRollOffNdx, {"24dB", "48dB"});
        OnShowParams([&rollOff, &filter] { rollOff.Set(filter.m_iRollOffNdx); });
    }
};

class ScaleFilterDlg : public CGenericFilterDlg {
public:
    ScaleFilterDlg(CScaleFilter& filter, CommandDialogInputs inputs, QWidget* parent)
        : CGenericFilterDlg(filter, "Scale Filter",
                            "Channel Number(s) To Scale (* for all Channels):", std::move(inputs), parent)
    {
        Setting("scaleFactor", "Scale Factor", &filter.m_lfScaleFactor).Format("%g");
    }
};

class SumChannelDlg : public CGenericFilterDlg {
public:
    SumChannelDlg(CSumChannel& filter, CommandDialogInputs inputs, QWidget* parent)
        : CGenericFilterDlg(filter, "Sum Channel", "Channel Number(s) To Add (* for all Channels):", std::move(inputs),
                            parent)
    {
        Setting("destinationChannel", "Destination Channel", &filter.m_iDestinationChannel).Range(1, 1024);
    }
};

class CorrelationFilterDlg : public CGenericFilterDlg {
public:
    CorrelationFilterDlg(CCorrelationFilter& filter, CommandDialogInputs inputs, QWidget* parent)
        : CGenericFilterDlg(filter, "Correlation", {}, std::move(inputs), parent)
    {
        Setting("sweepLength", "Sweep Length (Sec)", &filter.m_fPilotLenInSec).Format("%.3f");
        Setting("pilotChannel", "Pilot Channel Number", &filter.m_iPilotChannel).Range(1, 1056);
        Setting("calibration", "QC Calibration Factor", &filter.m_fPilotQualityCalibrationFactor).Format("%.3f");
    }
};

class SpikeFilterDlg : public CGenericFilterDlg {
public:
    SpikeFilterDlg(CSpikeFilter& filter, CommandDialogInputs inputs, QWidget* parent)
        : CGenericFilterDlg(filter, "Spike Filter",
                            "Channel Number(s) To Spike (* for all Channels):", std::move(inputs), parent)
    {
        Setting("threshold", "Amplitude Threshold", &filter.m_lfThresholdInMV).Unit("mVolts");
        Setting("holdoff", "Holdoff Time", &filter.m_lfHoldoffTimeInMs).Unit("mSecs").Format("%.1f");
    }
};

// The commands without settings of their own beyond the channels.
struct PlainFilterPage {
    bool (*is)(const CGenericCmd&);
    const char* title;
    const char* channelLabel;
};

template <class T>
bool Is(const CGenericCmd& command)
{
    return dynamic_cast<const T*>(&command) != nullptr;
}

constexpr PlainFilterPage kPlainFilterPages[] = {
    {Is<CTimeShiftFilter>, "Time Shift", "Channel Number(s) To Time Shift  (* for all Channels)"},
    {Is<CMaximizeFilter>, "Maximize Non Zero Data Filter", "Channel Number(s) To Maximize (* for all Channels):"},
    {Is<CZeroFilter>, "Zero Data Filter", "Channel Number(s) To Zero (* for all Channels):"},
};

} // namespace

CNoiseSuppressionMultiChannelDlg::CNoiseSuppressionMultiChannelDlg(CNoiseSuppressionFilter& filter,
                                                                   ThresholdGraphSource source,
                                                                   CommandDialogInputs inputs, QWidget* parent)
    : CGenericFilterDlg(filter, "Noise Suppression", {}, std::move(inputs), parent), m_filter(filter),
      m_source(std::move(source))
{
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    Form& fit = Settings().Group("Threshold Function T(X) = (D / 100 + 1) C A |X - Xs|^B", "thresholdGroup");
    Setting(fit, "userOffset", "D", &filter.m_fThresholdUserOffsetInPercent).Unit("%").Range(-100, kFloatMax);
    auto& a = Setting(fit, "coefA", "A", &filter.m_lfThresholdFunctionCoefA);
    Setting(fit, "coefB", "B", &filter.m_lfThresholdFunctionCoefB);
    auto& c = Setting(fit, "coefC", "C", &filter.m_lfAutoAdjustTresholdOffset);
    fit.Button("compute", "Compute New Threshold Function Coefficients A && B && C", [this] { Compute(); })
        .Show(m_source.offerCompute && m_source.withCurrentBlock);

    Setting("taper", "Taper Size", &filter.m_iTaperWindowInSample).Unit("samples").Range(1, 300);
    Setting("muteWindow", "Mute Window", &filter.m_iMuteWindowInSample)
        .Unit("samples")
        .Range(3, std::max(3, m_source.halfAcquisitionSamples));

    Form& graph = Settings().Group("Threshold Graph", "graphGroup");
    auto& autoPlot =
        graph.Check("autoPlot", "Plot Threshold Graph Each Shot or File Read", &filter.m_bAutoPlotRmsValue);
    auto& height = graph.Number("graphHeight", "Threshold Graph Height:", &filter.m_iGraphYScaleInPixel)
                       .Unit("Pixels")
                       .Range(0, std::numeric_limits<int>::max());
    OnShowParams([&height, &filter] { height.Set(filter.m_iGraphYScaleInPixel); });
    Form& buttons = graph.Row();
    buttons.Button("plotGraph", "Plot Graph Once Or Refresh Graph", [this] {
        const CNoiseSuppressionFilter before = m_filter;
        if (!Apply())
            return;
        UpdateGraph(before);
        ShowParams();
    });
    buttons.Button("hideGraph", "Hide Graph", [this] { m_filter.HideThresholdGraph(); }).VisibleWhen([&autoPlot] {
        return !autoPlot.Value();
    });

    // A and C are recomputed at once by the compute button, which takes them in whatever they are.
    const auto notBelowZero = [this](NumberField<double>& field, double highest) {
        return [this, &field, highest] {
            if (m_computing || (field.Value() >= 0 && field.Value() <= highest))
                return true;
            return field.Refuse(fmt::format("Please enter a number between 0 and {}.", highest));
        };
    };
    OnCheck(notBelowZero(a, std::numeric_limits<double>::max()));
    OnCheck(notBelowZero(c, 3.4028234663852886e38));
}

void CNoiseSuppressionMultiChannelDlg::Compute()
{
    m_computing = true;
    const bool taken = Apply();
    m_computing = false;
    if (!taken || !m_source.withCurrentBlock)
        return;
    bool computed = false;
    m_source.withCurrentBlock(
        [&](const ProcessingBlock& block) { computed = m_filter.RecomputeThresholdGraph(block, false); });
    if (computed)
        ShowParams();
}

void CNoiseSuppressionMultiChannelDlg::UpdateGraph(const CNoiseSuppressionFilter& before)
{
    if (!m_source.withCurrentBlock)
        return;
    const CNoiseSuppressionFilter& now = m_filter;
    const bool same = now.m_bAutoPlotRmsValue == before.m_bAutoPlotRmsValue &&
                      now.m_iMuteWindowInSample == before.m_iMuteWindowInSample &&
                      now.m_fThresholdUserOffsetInPercent == before.m_fThresholdUserOffsetInPercent &&
                      now.m_lfAutoAdjustTresholdOffset == before.m_lfAutoAdjustTresholdOffset &&
                      now.m_lfThresholdFunctionCoefA == before.m_lfThresholdFunctionCoefA &&
                      now.m_lfThresholdFunctionCoefB == before.m_lfThresholdFunctionCoefB;
    const bool held = m_source.withCurrentBlock([&](const ProcessingBlock& block) {
        if (same)
            m_filter.RequestGraphRedraw();
        else
            m_filter.ShowThresholdGraph(block);
    });
    if (!held)
        m_filter.RequestGraphRedraw();
    if (m_source.showGraph)
        m_source.showGraph(m_filter);
}

void CNoiseSuppressionMultiChannelDlg::OnOK()
{
    const CNoiseSuppressionFilter before = m_filter;
    const bool taken = Apply();
    UpdateGraph(before);
    if (taken)
        done(Accepted);
}

std::unique_ptr<CGenericCmdDlg> MakeCommandDialog(CGenericCmd& command, CommandDialogInputs inputs,
                                                  const ThresholdGraphSource& graph, QWidget* parent)
{
    if (auto* lowCut = dynamic_cast<CHighPassFilter*>(&command))
        return std::make_unique<FrequencyFilterDlg>(*lowCut, "Low Cut Filter", false, std::move(inputs), parent);
    if (auto* highCut = dynamic_cast<CLowPassFilter*>(&command))
        return std::make_unique<FrequencyFilterDlg>(*highCut, "High Cut Filter", false, std::move(inputs), parent);
    if (auto* notch = dynamic_cast<CStopBandFilter*>(&command))
        return std::make_unique<FrequencyFilterDlg>(*notch, "Notch Filter", true, std::move(inputs), parent);
    if (auto* frequency = dynamic_cast<CFrequencyFilter*>(&command))
        return std::make_unique<FrequencyFilterDlg>(*frequency, "Frequency Filter", false, std::move(inputs), parent);
    if (auto* scale = dynamic_cast<CScaleFilter*>(&command))
        return std::make_unique<ScaleFilterDlg>(*scale, std::move(inputs), parent);
    if (auto* sum = dynamic_cast<CSumChannel*>(&command))
        return std::make_unique<SumChannelDlg>(*sum, std::move(inputs), parent);
    if (auto* correlation = dynamic_cast<CCorrelationFilter*>(&command))
        return std::make_unique<CorrelationFilterDlg>(*correlation, std::move(inputs), parent);
    if (auto* spike = dynamic_cast<CSpikeFilter*>(&command))
        return std::make_unique<SpikeFilterDlg>(*spike, std::move(inputs), parent);
    if (auto* noise = dynamic_cast<CNoiseSuppressionFilter*>(&command))
        return std::make_unique<CNoiseSuppressionMultiChannelDlg>(*noise, graph, std::move(inputs), parent);
    if (auto* filter = dynamic_cast<CGenericFilter*>(&command)) {
        for (const PlainFilterPage& page : kPlainFilterPages)
            if (page.is(command))
                return std::make_unique<CGenericFilterDlg>(*filter, page.title, page.channelLabel, std::move(inputs),
                                                           parent);
        return std::make_unique<CGenericFilterDlg>(*filter, "Filter", std::string(), std::move(inputs), parent);
    }
    return std::make_unique<CGenericCmdDlg>(command, "Command", std::move(inputs), parent);
}

bool EditEnableOfSelection(bool& enable, QWidget* parent)
{
    CGenericCmd selection;
    selection.m_bCmdEnable = true;
    CGenericCmdDlg dialog(selection, "Multiple Selection Properties", {}, parent);
    if (!dialog.DoModal())
        return false;
    enable = selection.m_bCmdEnable;
    return true;
}
