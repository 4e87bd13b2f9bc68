#include "dialogs/network/network_commands.h"

#include "core/operator/messages.h"
#include "dialogs/network/about_dlg.h"
#include "dialogs/network/debug_features_dlg.h"
#include "dialogs/network/debugger_dlg.h"
#include "dialogs/network/flash_dialogs.h"
#include "dialogs/network/net_stat_dlg.h"
#include "dialogs/network/network_tuning_dlg.h"
#include "dialogs/network/status_dlg.h"
#include "model/config/init_info.h"
#include "network/slave_driver.h"
#include "widgets/message_dialog.h"

#include <QPointer>

namespace {

std::vector<int> BoardsPerLine(const CInitInfo& config)
{
    std::vector<int> boards;
    for (int line = 0; line < config.GetNumLines(); ++line)
        boards.push_back(config.GetNumBoardsOnLine(line));
    return boards;
}

QPointer<CStatusDlg> g_statusDialog;
QPointer<CNetStatDlg> g_statisticsDialog;
QPointer<CDebuggerDlg> g_debuggerDialog;

// Brings the one dialog of its kind to the front, making it first if there is none.
template <class Dialog>
Dialog& Present(QPointer<Dialog>& pointer, const std::function<Dialog*()>& make)
{
    if (!pointer)
        pointer = make();
    if (pointer->isMinimized())
        pointer->showNormal();
    else
        pointer->show();
    pointer->raise();
    pointer->activateWindow();
    return *pointer;
}

// Re-arms the boards on every way out, when they were armed.
class DisarmedScope {
public:
    explicit DisarmedScope(const BiosUpdateHooks& hooks) : m_hooks(hooks), m_wasArmed(hooks.armed && hooks.armed())
    {
        if (m_wasArmed && m_hooks.setArmed)
            m_hooks.setArmed(false);
    }
    DisarmedScope(const DisarmedScope&) = delete;
    DisarmedScope& operator=(const DisarmedScope&) = delete;
    ~DisarmedScope()
    {
        if (m_wasArmed && m_rearm && m_hooks.setArmed)
            m_hooks.setArmed(true);
    }
    void KeepDisarmed() { m_rearm = false; }

private:
    const BiosUpdateHooks& m_hooks;
    bool m_wasArmed;
    bool m_rearm = true;
};

// No alarm is raised while it lives.
class AlarmsOff {
public:
    AlarmsOff() : m_before(EnableAlarms(false)) {}
    AlarmsOff(const AlarmsOff&) = delete;
    AlarmsOff& operator=(const AlarmsOff&) = delete;
    ~AlarmsOff() { EnableAlarms(m_before); }

private:
    bool m_before;
};

} // namespace

void ShowConfigurationStatus(QWidget* frame, CSlaveDriver& driver, std::optional<BoardSelection> board)
{
    CStatusDlg& dialog = Present<CStatusDlg>(
        g_statusDialog, [&] { return new CStatusDlg(driver, board.value_or(BoardSelection{}), frame); });
    if (board)
        dialog.Select(*board);
}

void ShowEthernetStatistics(QWidget* frame, CSlaveDriver& driver)
{
    Present<CNetStatDlg>(g_statisticsDialog, [&] { return new CNetStatDlg(driver, frame); });
}

void ShowBoardDebugger(QWidget* frame, CSlaveDriver& driver)
{
    Present<CDebuggerDlg>(g_debuggerDialog, [&] { return new CDebuggerDlg(driver, frame); });
}

bool EditNetworkTuning(QWidget* frame, CInitInfo& config, CSlaveDriver* driver)
{
    NetworkTuningParams tuning = config.m_Tuning;
    CNetworkTuning dialog(tuning, config.m_bWireless, &config, driver ? &driver->Status().Records() : nullptr, frame);
    if (!dialog.DoModal())
        return false;
    config.m_Tuning = tuning;
    config.WriteNetworkParameterToIniFile();
    if (driver && !driver->SetNetworkParameterCmd())
        PostMessageBox("CANNOT SET NETWORK PARAMETERS ON SEISMOGRAPH(S)", BoxIcon::Warning);
    return true;
}

void ShowAboutBox(QWidget* frame, const CInitInfo& config, CSlaveDriver* driver)
{
    CAboutQuarvelDlg(config, driver, frame).DoModal();
}

std::string_view BiosUpdateAdvice(const CInitInfo& config, bool sent)
{
    if (!config.m_bConsoleUnit && config.m_nModel == CInitInfo::kModelTR7100)
        return sent ? "The Program will exit.\nYou must manually power off the TR7100.\nNow you can install the latest "
                      "Quarvel Controller version"
                    : "Program could not download the updated bios.\nThe program will exit.\nManually power off the "
                      "TR7100.\nRestart Quarvel Controller .\nAnd try again the procedure.";
    if (!config.m_bConsoleUnit)
        return sent ? "The Program will exit.\nYou must manually power off all the Brenlos.\nNow you can install the "
                      "latest Quarvel Controller version"
                    : "Program could not download the updated bios.\nThe program will exit.\nManually power off all "
                      "the Brenlos.\nRestart Quarvel Controller .\nAnd try again the procedure.";
    if (config.m_nModel == CInitInfo::kModelTovriskKW)
        return sent ? "The Program will exit without shutting down your Tovrisk KW.\nYou should install the latest "
                      "Quarvel Controller version now.\nThen you must shutdown your Tovrisk KW and turn on your "
                      "Tovrisk KW"
                    : "Program could not download the updated bios.\nThe program will exit.\nManually power off the "
                      "Tovrisk KW and turn on your Tovrisk KW.\nAnd try again the procedure.";
    return sent ? "The Program will exit without shutting down your Palivant PQ.\nYou should install the latest "
                  "Quarvel Controller version now.\nThen you must shutdown your Palivant PQ and manually power off "
                  "all external Brenlos if any.\nThen power on all the Brenlos and turn on your Palivant PQ"
                : "Program could not download the updated bios.\nThe program will exit.\nManually power off the "
                  "Palivant PQ and any external Brenlos.\nThen power on all the Brenlos and turn on your Palivant PQ."
                  "\nAnd try again the procedure.";
}

void UpdateBoardBios(QWidget* frame, CSlaveDriver& driver, const CInitInfo& config, const BiosUpdateHooks& hooks)
{
    if (hooks.noBoards) {
        PostMessageBox(kNeedsBoards);
        return;
    }
    DisarmedScope disarmed(hooks);
    const AlarmsOff alarmsOff;
    if (!CFlashSplashDlg(frame).DoModal()) {
        // The boards are armed again only after the burner has run.
        disarmed.KeepDisarmed();
        return;
    }

    // No poll begins while the boards are being rewritten, while they burn, and until the operator has read what to
    // do next.
    const auto suspended = driver.Polling().Suspend();
    CFlashBunerDlg::Result result;
    {
        CFlashBunerDlg burner(&driver, frame);
        burner.DoModal();
        result = burner.Outcome();
    }
    if (result == CFlashBunerDlg::Result::NothingSent)
        return;

    disarmed.KeepDisarmed();
    // The boards must be powered off by hand to start their new loader; the controller no longer does it as it ends.
    driver.SetPowerDownAtExit(false);
    if (hooks.markSurveyModified)
        hooks.markSurveyModified();
    ShowMessage(frame, std::string(BiosUpdateAdvice(config, result == CFlashBunerDlg::Result::Sent)));
    if (hooks.closeController)
        hooks.closeController();
}

void CloseNetworkDialogs()
{
    // They delete themselves, and each waits for its worker.
    for (QWidget* dialog : std::initializer_list<QWidget*>{g_statusDialog, g_statisticsDialog, g_debuggerDialog})
        delete dialog;
}

std::span<const NetworkCommand> NetworkCommands()
{
    using S = const NetworkSurroundings&;
    static constexpr std::array<NetworkCommand, 8> kCommands{{
        {CommandId::ConfigurationStatus, true, {}, [](S s) { ShowConfigurationStatus(s.frame, s.driver); }},
        {CommandId::RunEthernetTest, true, {}, [](S s) { ShowEthernetStatistics(s.frame, s.driver); }},
        {CommandId::Debugger, true, {}, [](S s) { ShowBoardDebugger(s.frame, s.driver); }},
        {CommandId::DebuggerHotKey, true, {}, [](S s) { ShowBoardDebugger(s.frame, s.driver); }},
        {CommandId::NetworkTuning, true, {}, [](S s) { EditNetworkTuning(s.frame, s.config, &s.driver); }},
        {CommandId::About, true, {}, [](S s) { ShowAboutBox(s.frame, s.config, &s.driver); }},
        {CommandId::DebuggingFeatures, true, {}, [](S s) { EditDebugFeatures(s.frame, BoardsPerLine(s.config)); }},
        {CommandId::UpdateBoardBios, false, kBiosUpdateGuard,
         [](S s) { UpdateBoardBios(s.frame, s.driver, s.config, s.bios); }},
    }};
    return kCommands;
}
