#include "app/app_commands.h"

#include "app/run_history.h"
#include "core/operator/messages.h"
#include "core/settings/registry.h"
#include "dialogs/devices/device_commands.h"
#include "dialogs/devices/trigger_options_dlg.h"
#include "dialogs/display/display_menu.h"
#include "dialogs/network/network_commands.h"
#include "dialogs/survey/survey_dialogs.h"
#include "display/display_commands.h"
#include "display/display_windows.h"
#include "display/gather/gather_frame.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "network/acquisition/setup/acq_param_commands.h"
#include "survey/commands/command_table.h"
#include "survey/commands/setting_sequence.h"
#include "survey/frame/hot_key_text.h"
#include "survey/frame/main_frame.h"
#include "survey/frame/main_menu.h"
#include "survey/log/setup_writers.h"
#include "survey/log_doc.h"
#include "widgets/message_dialog.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <optional>

namespace {

NetworkSurroundings NetworkSurroundingsOf(CLogDoc& doc)
{
    CMainFrame& frame = doc.Frame();
    const Services& services = doc.GetServices();
    return {
        .frame = &frame,
        .config = services.config,
        .driver = services.driver,
        .bios = {
            .noBoards = services.run.noBoards || services.config.GetTotalChannels() == 0,
            .armed = [&doc] { return doc.IsArmed(); },
            .setArmed =
                [&doc](bool arm) {
                    if (doc.IsArmed() != arm)
                        doc.ToggleArm();
                },
            .markSurveyModified = [&doc] { doc.SaveParameterFiles(); },
            .closeController = [&frame] { frame.close(); },
        },
    };
}

// Auto-arm turned on arms boards that are disarmed; turned off, the boards are left as they were before the command.
void ApplyAutoArm(CLogDoc& doc, bool autoArmedBefore)
{
    const bool autoArm = doc.Params().m_bAutoArm;
    if (autoArm == autoArmedBefore)
        return;
    Send(doc, {&BoardCommands::SetAutoArm});
    if (autoArm && !doc.IsArmed())
        doc.ToggleArm();
}

// The cycle time and gun energy dialog's requests to the trigger window, by their codes.
std::function<void(int code)> TriggerWindowNotifier(DisplayWindows* displays)
{
    if (!displays)
        return {};
    return [displays](int code) {
        switch (code) {
        case CTriggerDlg::kParametersChanged: displays->UpdateSettings(WindowKind::Trigger); break;
        case CTriggerDlg::kPrinterSetup: displays->Post(WindowKind::Trigger, DisplayCmd::SetUpPrinter{}); break;
        case CTriggerDlg::kPrint: displays->Post(WindowKind::Trigger, DisplayCmd::Print{}); break;
        default: break;
        }
    };
}

} // namespace

void AddNetworkCommands(CommandTable& table)
{
    for (const NetworkCommand& command : NetworkCommands()) {
        auto& added = table.Add(command.id, [&command](CLogDoc& doc) { command.run(NetworkSurroundingsOf(doc)); });
        if (!command.guard.empty())
            added.Guard(std::string(command.guard));
    }
}

void AddDisplayDialogCommands(CommandTable& table, DisplayWindows& displays)
{
    for (const CommandId id : DisplayDialogCommands())
        table.Add(id, [id, &displays](CLogDoc& doc) {
            CMainFrame& frame = doc.Frame();
            DisplayDialogHost host{
                .parent = &frame,
                .params = doc.Params(),
                .updateSettings = [&displays](WindowKind kind) { displays.UpdateSettings(kind); },
                .print = [&displays](WindowKind kind) { displays.Post(kind, DisplayCmd::Print{}); },
                .setUpPrinter = [&displays](WindowKind kind) { displays.Post(kind, DisplayCmd::SetUpPrinter{}); },
                .changeGain =
                    [&displays](WindowKind kind, bool allTraces, int trace, int stepDb) {
                        displays.Post(kind, DisplayCmd::ChangeGain{allTraces, trace, stepDb});
                    },
                .redraw = [&displays](WindowKind kind) { displays.Post(kind, DisplayCmd::Redraw{}); },
                .hasWindow = [&displays](WindowKind kind) { return displays.Frame(kind) != nullptr; },
                .createWindow = [&displays, &frame](
                                    WindowKind kind) { return displays.CreateFrame(kind, frame.Area()) != nullptr; },
                .destroyWindow = [&displays](WindowKind kind) { displays.DestroyFrame(kind); },
                .retitle =
                    [&displays, &doc](WindowKind kind) {
                        const int gather = static_cast<int>(kind) - static_cast<int>(WindowKind::Gather1);
                        QMdiSubWindow* window = displays.Frame(kind);
                        if (window && gather >= 0 && gather < kMaxGatherWindows)
                            window->setWindowTitle(QString::fromStdString(GatherWindowTitle(gather, doc.Params())));
                    },
                .activeWindow = [&displays, &frame]() -> std::optional<WindowKind> {
                    QMdiSubWindow* active = frame.Area().activeSubWindow();
                    for (int kind = 0; kind < kWindowKinds && active; ++kind)
                        if (displays.Frame(static_cast<WindowKind>(kind)) == active)
                            return static_cast<WindowKind>(kind);
                    return std::nullopt;
                },
                .showWindow =
                    [&displays, &frame](WindowKind kind) {
                        if (QMdiSubWindow* window = displays.Frame(kind)) {
                            window->showNormal();
                            frame.Area().setActiveSubWindow(window);
                        }
                    },
                .logLine = [&doc](const std::string& line) { doc.LogLine("%s", line); },
                .saveParameterFiles = [&doc] { doc.SaveParameterFiles(); },
                .rebuildMenus = [&frame] { frame.Menu().UpdateAll(); },
            };
            RunDisplayDialogCommand(id, host);
        });
}

void AddDeviceCommands(CommandTable& table, SerialDevices& devices, std::function<TestBoardSender()> testBoard)
{
    for (const DeviceCommand& command : DeviceCommands()) {
        auto& added = table.Add(command.id, [&command, &devices, testBoard](CLogDoc& doc) {
            DeviceCommandContext context{
                .devices = devices,
                .parent = &doc.Frame(),
                .sendTestBoard = testBoard(),
                .notifyTriggerWindow = TriggerWindowNotifier(doc.GetServices().displays),
                .hotKeyDescription = HotKeyDescription(doc.Params().IsMarine()),
            };
            const bool autoArmed = doc.Params().m_bAutoArm;
            std::optional<DisarmedScope> disarmed;
            if (command.disarms)
                disarmed.emplace(doc);
            if (!command.run(context) || !command.savesParameters)
                return;
            if (command.id == CommandId::TriggerOptions) {
                Send(doc, {&BoardCommands::SetTriggerHoldoff, &BoardCommands::SetTriggerSensitivity,
                           &BoardCommands::SetMasterTrigger});
                ApplyAutoArm(doc, autoArmed);
                LogTriggerSettings(doc);
            }
            doc.SaveParameterFiles();
        });
        if (command.busyRefusal)
            added.Guard(command.busyRefusal);
    }
}

void AddSystemCommands(CommandTable& table, std::function<AcqParamCommands*()> boards)
{
    table.Add(CommandId::NoiseMonitorOptions, [boards](CLogDoc& doc) {
        if (!CNoiseMonitorOptionsDlg(doc.Params(), &doc.Frame()).DoModal())
            return;
        doc.SaveParameterFiles();
        doc.PublishParams();
        if (AcqParamCommands* commands = boards(); commands && !commands->SetNoiseRate())
            PostMessageBox("CANNOT SET NOISE MONITOR RATE ON SEISMOGRAPH(S)", BoxIcon::Warning);
    });
    table
        .Add(CommandId::Calibrate,
             [boards](CLogDoc& doc) {
                 doc.PublishParams();
                 if (AcqParamCommands* commands = boards(); commands && !commands->Calibrate())
                     PostMessageBox("CANNOT CALIBRATE SEISMOGRAPH(S)", BoxIcon::Warning);
             })
        .Guard("CANNOT CALIBRATE WHILE ACQUIRING OR BUSY");
    table
        .Add(CommandId::ToggleTestRelay,
             [boards](CLogDoc&) {
                 if (AcqParamCommands* commands = boards(); commands && !commands->ToggleTestRelay(true))
                     PostMessageBox("CANNOT SET TEST RELAY ON SEISMOGRAPH(S)", BoxIcon::Warning);
             })
        .TalksToBoards();
    // Both take effect at the next start.
    table
        .Add(CommandId::IgnoreCrash,
             [](CLogDoc& doc) {
                 bool& ignore = doc.GetServices().run.ignoreCrash;
                 ignore = !ignore;
                 WriteRegSectionUINT(kProgramSection, "IgnoreCrash", ignore ? 1 : 0);
             })
        .CheckedWhen([](CLogDoc& doc) { return doc.GetServices().run.ignoreCrash; });
    table.Add(CommandId::ResetAllParameters, [](CLogDoc& doc) {
        if (ShowMessage(&doc.Frame(),
                        "Next time you start the controller, the existing configuration will be lost and you will need "
                        "set all of the parameters again.\n\n\nAre you sure you would like to continue?",
                        {BoxButtons::YesNo, BoxIcon::Question}) == BoxAnswer::Yes)
            WriteRegSectionInt(kProgramSection, "UseNewParam", 1);
    });
}
