#include "dialogs/devices/trigger_options_dlg.h"

#include "devices/serial_devices.h"
#include "dialogs/devices/self_trigger_dlg.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "widgets/common/printer_choice.h"
#include "widgets/message_dialog.h"

#include <cmath>

namespace {

std::string UnitRefusal(const CInitInfo& config, int units)
{
    static constexpr std::pair<InstrumentFamily, const char*> kUnits[] = {
        {InstrumentFamily::TR7100, "Error: invalid TR7100 # - must between 1 and %d"},
        {InstrumentFamily::Brenlo, "Error: invalid Brenlos # - must between 1 and %d"},
        {InstrumentFamily::TovriskKW, "Error: invalid KW System # - must between 1 and %d"},
        {InstrumentFamily::PalivantPQ, "Error: invalid Brenlos # or PQ System # - must between 1 and %d"},
    };
    for (const auto& [family, format] : kUnits)
        if (family == config.GetInstrumentFamily())
            return fmt::sprintf(format, units);
    return {};
}

} // namespace

CTriggerOptionsDlg::CTriggerOptionsDlg(SerialDevices& devices, QWidget* parent) : CZovDialog("Trigger Options", parent)
{
    CParams& live = devices.Params().Live();
    const CInitInfo& config = devices.Config();
    const bool marine = live.IsMarine();
    // The advanced settings are edited in their own dialog, on this copy.
    auto advanced = std::make_shared<TriggerParams>(static_cast<const TriggerParams&>(live));
    const TriggerMode previousMode = live.m_triggerMode;

    Form& form = Body();
    Form& top = form.Row();
    auto& holdoff =
        top.Number("holdoff", "Trigger Holdoff", live.m_iTriggerHoldoff / 100.0).Range(0, 10000).Unit("sec");
    auto& autoArm = top.Group("Arm Mode").Radios("armMode", live.m_bAutoArm ? 0 : 1, {"Auto", "Manual"}, 2);
    Form& sensitivity = form.Group("Trigger Sensitivity").Row();
    sensitivity.Label("Low");
    auto& slider =
        sensitivity.Number("sensitivity", "", std::clamp(live.m_nTriggerSensitivity, 0, 99)).Range(0, 99).Spin(0, 99);
    sensitivity.Label("High");

    Form& master = form.Group("Master Trigger", "masterTrigger").VisibleWhen([marine] { return !marine; }).Row();
    auto& line = master.Number("masterLine", "Line #", marine ? 1 : live.m_iMasterTriggerQuarvelLine);
    auto& unit = master.Number("masterUnit", "Brenlo or PQ #", marine ? 1 : live.m_iMasterTriggerBrenloId);

    Form& modes = form.Group("Trigger Mode");
    const TriggerMode shownMode =
        live.m_triggerMode >= TriggerMode::Standard && live.m_triggerMode <= TriggerMode::AdvancedSelf
            ? live.m_triggerMode
            : TriggerMode::Standard;
    auto& mode = modes.Radios("triggerMode", shownMode,
                              {{"Standard Trigger", TriggerMode::Standard},
                               {"Auto-Trigger", TriggerMode::Auto},
                               {"Basic Self-Trigger", TriggerMode::BasicSelf},
                               {"Advanced Self-Trigger", TriggerMode::AdvancedSelf}},
                              2);
    auto& limit = modes.Number("autoTriggerLimit", "Limit", live.m_iAutoTriggerLimit)
                      .Range(0, std::numeric_limits<int>::max())
                      .Unit("Enter 0 for no limit")
                      .EnabledWhen([&] { return mode.Value() == TriggerMode::Auto; });
    auto& threshold = modes.Number("threshold", "Threshold", live.m_fBasicSelfTriggerThresholdInMilliVolt)
                          .Range(0, 5000)
                          .Unit("mV")
                          .EnabledWhen([&] { return mode.Value() == TriggerMode::BasicSelf; })
                          .VisibleWhen([marine] { return !marine; });
    auto& setup = modes
                      .Button("setup", "Setup",
                              [this, advanced, &devices] {
                                  const ParamsSnapshot params = devices.Params().Snapshot();
                                  TriggerParams edited = *advanced;
                                  if (CSelfTriggerDlg(edited, *params, devices.Config().GetTotalChannels(),
                                                      devices.Config().m_SerialIn.m_bAlarmBox, this)
                                          .DoModal())
                                      *advanced = edited;
                              })
                      .EnabledWhen([&] { return mode.Value() == TriggerMode::AdvancedSelf; });
    auto& externalBox = form.Check("externalTriggerBox", "Use External Trigger Distribution Box or Line Tap Unit",
                                   !marine && live.m_bExternalTriggerBox)
                            .VisibleWhen([marine] { return !marine; });

    OnCheck([&, marine] {
        if (marine)
            return true;
        const int lines = config.GetNumLines();
        if (line.Value() < 1 || line.Value() > lines)
            return line.Refuse(fmt::sprintf("Error: invalid line # - must between 1 and %d", lines));
        const int units = config.GetNumBrenlosOnLine(line.Value() - 1);
        return (unit.Value() >= 1 && unit.Value() <= units) || unit.Refuse(UnitRefusal(config, units));
    });
    OnCheck([&, advanced] {
        return mode.Value() != TriggerMode::AdvancedSelf || !advanced->m_SelfTriggerChanls.empty() ||
               setup.Refuse("Advanced-Trigger is ON but no channel is selected");
    });
    // The event trigger's port is settled before anything is stored: a port that does not open keeps the dialog open.
    OnCheck([&, advanced] {
        TriggerParams chosen = *advanced;
        chosen.m_triggerMode = mode.Value();
        return devices.Ports().FitEventTriggerPort(chosen);
    });
    OnStore([&, advanced, previousMode, marine] {
        if (mode.Value() == TriggerMode::BasicSelf && previousMode != TriggerMode::BasicSelf)
            ShowMessage(this,
                        "Note that the Self-Trigger acquisition mode uses amplitude thresholds for triggering.  "
                        "Triggering on amplitude thresholds is only suitable for surface wave surveys and select "
                        "monitoring surveys that do not require a precise time break.  Refer to the seismograph "
                        "manual for more information.",
                        BoxIcon::Information);
        CParams& params = devices.Params().Live();
        // The advanced settings, from the Setup dialog.
        for (const auto member :
             {&TriggerParams::m_iSelfTriggerWindow1, &TriggerParams::m_iSelfTriggerWindow2,
              &TriggerParams::m_NumSelfTriggerChanls, &TriggerParams::m_nSelfTriggerMinimumAndChanls})
            params.*member = (*advanced).*member;
        params.m_fSelfTriggerRatio = advanced->m_fSelfTriggerRatio;
        params.m_SelfTriggerChanls = advanced->m_SelfTriggerChanls;
        params.m_iSelfTriggerTriggerOption = advanced->m_iSelfTriggerTriggerOption;
        params.m_iSelfTriggerVotingOption = advanced->m_iSelfTriggerVotingOption;
        params.m_bSelfTriggerSendEthernetCommand = advanced->m_bSelfTriggerSendEthernetCommand;
        params.m_SelfTriggerEthernetIPAddress = advanced->m_SelfTriggerEthernetIPAddress;
        if (!advanced->m_SelfTriggerChanls.empty())
            params.m_iSelfTriggerChanl = advanced->m_SelfTriggerChanls.front();
        params.m_triggerMode = mode.Value();
        params.m_fBasicSelfTriggerThresholdInMilliVolt = threshold.Value();

        params.m_iAutoTriggerLimit = limit.Value();
        params.m_bAutoArm = autoArm.Value() == 0;
        params.m_iTriggerHoldoff = static_cast<int>(std::lround(holdoff.Value() * 100));
        params.m_nTriggerSensitivity = slider.Value();
        params.m_iMasterTriggerQuarvelLine = line.Value();
        params.m_iMasterTriggerBrenloId = unit.Value();
        if (!marine && !config.BrenloToBoardNumber(line.Value(), unit.Value())) {
            ShowMessage(this, "Error: Could not convert Brenlo #  to acquisition board # (default board 1 is used)",
                        BoxIcon::Warning);
            params.m_iMasterTriggerBrenloId = 1;
        }
        params.m_bExternalTriggerBox = externalBox.Value();
        devices.Params().Publish();
        devices.RestartSelfTrigger();
    });
}

CTriggerDlg::CTriggerDlg(SerialDevices& devices, std::function<void(int code)> notify, QWidget* parent)
    : CZovDialog("Cycle Time/Gun Energy Parameters", parent)
{
    if (!notify)
        notify = [](int) {};
    CParams& params = devices.Params().Live();
    Form& form = Body();
    form.Number("gunChannel", "Gun Channel", &params.m_iGunChanl).Range(1, kMaxChannels);
    form.Number("gunWindow", "Gun Energy Window", &params.m_fGunWindow).Unit("mSec").Range(0, 100000);
    form.Number("barWidth", "Bar Width", &params.m_iTriggerTraceWidth).Unit("Pixels").Range(3, 999);
    // The scales divide the bars' heights: a scale of 0 or below is refused.
    form.Number("cycleTimeScale", "Cycle Time Scale", &params.m_fShotToShotScale).Unit("Sec").Range(0.001, 1e9);
    form.Number("gunAmplitudeScale", "Gun Amplitude Scale", &params.m_fGunAmpScale).Unit("mBar").Range(0.001, 1e9);
    form.Number("cycleTimeThreshold", "Cycle Time Threshold", &params.m_fShotToShotThres).Unit("Sec");
    form.Number("gunAmplitudeThreshold", "Gun Amplitude Threshold", &params.m_fGunAmpThres).Unit("mBar");
    Form& print = form.Group("Print Setup");
    print.Number("autoPrintInterval", "Auto Print Interval", &params.m_iTriggerPrintInterval)
        .Range(0, std::numeric_limits<int>::max())
        .Unit("(set to 0 to disable)");
    print.Number("barsPerInch", "Bars Per Inch", &params.m_iTriggerTracesPerInch).Range(1, 1000);
    // The choice is the window's printer whether or not the window is open; an open one hears of it.
    print.Button("printerSetup", "Printer &Setup", [this, &params, notify] {
        if (const std::optional<std::string> chosen =
                ChoosePrinter("Trigger Printer Setup", params.m_TriggerPrinter.device, this)) {
            params.m_TriggerPrinter.device = *chosen;
            params.m_TriggerPrinter.SetDeviceName(*chosen);
            notify(kPrinterSetup);
        }
    });
    Form& manual = form.Group("Manual Print");
    manual.Number("startFile", "Start File Number", &params.m_iTriggerManualStartTrace)
        .Range(0, std::numeric_limits<int>::max());
    manual.Number("numberOfFiles", "Number of Files", &params.m_iTriggerManualNumTraces)
        .Range(0, std::numeric_limits<int>::max());
    manual.Button("printNow", "Print &Now", [this, notify] {
        if (Apply())
            notify(kPrint);
    });
    AddApplyButton();
    OnStore([&devices, notify] {
        devices.Params().Publish();
        notify(kParametersChanged);
    });
}
