#pragma once

#include "core/frame_messages.h"
#include "survey/commands/command_table.h"
#include "survey/services.h"

#include <QMainWindow>
#include <deque>
#include <string>

class AlarmWarnings;
class CLogDoc;
class FrameStatusBar;
class FrameWindows;
class MainMenu;

// The controller's one top-level window: menus, status bar, and the area that holds the log and the data windows. For
// as long as it lives it serves FrameMailbox(), through which every other thread reaches the operator.
class CMainFrame : public QMainWindow {
public:
    // Restores the frame's placement, and leaves the showing to the caller.
    CMainFrame(CInitInfo& config, RunState& run);
    ~CMainFrame() override;

    // The application attaches the services once they all exist, and detaches them (null) before the first one goes.
    void SetServices(Services* services);
    // The survey attaches and detaches itself.
    void SetSurvey(CLogDoc* survey);
    CLogDoc* Survey() const { return m_survey; }

    RunState& Run() const { return m_run; }
    // The log window and the data windows.
    FrameWindows& Windows() const { return *m_windows; }
    MainMenu& Menu() const { return *m_menu; }
    CommandTable& Commands() { return m_commands; }

    // As if chosen from a menu. Nothing happens without a survey, or when the command is disabled.
    void RunCommand(CommandId id);

    // Waits some ten seconds for a shot to end. False, after posting the refusal if there is one, when it does not.
    bool WaitWhileAcquisitionBusy(const std::string& refusal = {});
    // The same for the driver to be ready for a command.
    bool WaitForReady(const std::string& refusal, std::chrono::milliseconds timeout);

    // Closes the frame after the running command, to start again, with new parameters if asked. If the operator then
    // keeps the survey open, all is as before.
    void RequestRestart(bool useNewParams);

    void SetStatusText(const std::string& text);
    // Shown, with running dots, in place of the trigger mode.
    void SetTaskRunning(bool running);
    void StartBatteryReportTimer();
    void StartDriveSwitchTimer();
    void ShowTapeStatusBar(bool show);
    bool IsTapeStatusBarShown() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Restart {
        bool restartAtExit;
        std::optional<int> useNewParam;
    };

    int Handle(FrameMessage& message);
    int ShowBox(const FrameMsg::ShowBox& box);
    void RunPostedCommand(CommandId id);
    void RunDeferredCommands();
    void AddHotKeys();
    bool WaitShowingBusy(const std::function<bool()>& done, const std::string& refusal,
                         std::chrono::milliseconds timeout);
    void ReportBatteries() const;
    void UndoRestartRequest();

    CInitInfo& m_config;
    RunState& m_run;
    Services* m_services = nullptr;
    CLogDoc* m_survey = nullptr;
    CommandTable m_commands;
    std::unique_ptr<FrameWindows> m_windows;
    std::unique_ptr<MainMenu> m_menu;
    std::unique_ptr<AlarmWarnings> m_warnings;
    FrameStatusBar* m_status = nullptr;
    QToolBar* m_tapeBar = nullptr;
    QTimer* m_batteryTimer = nullptr;
    QTimer* m_driveSwitchTimer = nullptr;

    int m_boardCommandsRunning = 0;
    std::deque<CommandId> m_deferredCommands;
    std::optional<Restart> m_beforeRestartRequest;
    bool m_singleBoxOpen = false;
    bool m_closing = false;
};
