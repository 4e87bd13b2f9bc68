#pragma once

#include "core/operator/frame_messages.h"
#include "survey/commands/command_table.h"
#include "survey/services.h"

#include <QMainWindow>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CLogDoc;
class CGeometryToolBarDlg;
class CTapeStatus;
class FrameSounds;
class FrameSpreadDocument;
class LogPrinter;
class FrameStatusBar;
class HeldFunctionKeys;
class ProcessingDialogs;
class LogView;
class MainMenu;
class QDialog;
class QMdiArea;
class QMdiSubWindow;
class QResizeEvent;
class QToolBar;

// The controller's one top-level window: menus, status bar, and the area that holds the log and the data windows. For
// as long as it lives it serves FrameMailbox(), through which every other thread reaches the operator.
class CMainFrame : public QMainWindow {
public:
    static constexpr const char* kPlacementName = "MainWnd";

    // Restores the frame's placement, and leaves the showing to the caller.
    CMainFrame(CInitInfo& config, RunState& run);
    ~CMainFrame() override;

    // The application attaches the services once they all exist, and detaches them (null) before the first one goes.
    void SetServices(Services* services);
    Services* GetServices() const { return m_services; }
    // The survey attaches and detaches itself.
    void SetSurvey(CLogDoc* survey);
    CLogDoc* Survey() const { return m_survey; }

    RunState& Run() const { return m_run; }
    CInitInfo& Config() const { return m_config; }
    QMdiArea& Area() const { return *m_area; }
    MainMenu& Menu() const { return *m_menu; }
    CommandTable& Commands() { return m_commands; }
    QMdiSubWindow* LogWindow() const { return m_logWindow; }
    // The dialogs of processing commands and scripts, and the line that shows a script hot key's change.
    ProcessingDialogs& ScriptEditors() const { return *m_scriptEditors; }
    const HeldFunctionKeys& HeldKeys() const { return *m_heldKeys; }
    FrameSounds& Sounds() const { return *m_sounds; }
    LogPrinter& SurveyLogPrinter() const { return *m_logPrinter; }
    LogView* LogWindowView() const { return m_logView; }

    // As if chosen from a menu. Nothing happens without a survey, or when the command is disabled.
    void RunCommand(CommandId id);
    bool IsEnabled(CommandId id) const;
    bool IsChecked(CommandId id) const;

    // Waits some ten seconds for a shot to end. False, after posting the refusal if there is one, when it does not.
    bool WaitWhileAcquisitionBusy(const std::string& refusal = {});
    // The same for the boards to be ready for a command, showing BUSY meanwhile.
    bool WaitForReady(const std::string& refusal, std::chrono::milliseconds timeout);
    // Until `done` holds, showing BUSY meanwhile; false when the time ran out. Without boards there is nothing to
    // wait for.
    bool WaitUntil(const std::function<bool(const BoardCommands&)>& done, std::chrono::milliseconds timeout);

    // Closes the frame after the running command, to start again, with new parameters if asked. If the operator then
    // keeps the survey open, all is as before.
    void RequestRestart(bool useNewParams);

    void SetStatusText(const std::string& text);
    void UpdateTitle();
    // The texts of the status panes, now rather than at the next tick.
    void RefreshStatus();

    // The tape drives and the files being written, in a bar at the top. The setting stays as it is.
    void ShowTapeStatusBar(bool show);
    bool IsTapeStatusBarShown() const;

    // The spread along the line, in a bar at the bottom. Showing it starts its refresh timer; the setting stays as it
    // is.
    void ShowGeometryToolBar(bool show);
    bool IsGeometryToolBarShown() const;
    CGeometryToolBarDlg& GeometryBar() const { return *m_geometryBar; }
    // After anything that changes the spread or the record shown.
    void RedrawGeometry();

    // The log window: shown, hidden, and whether it is.
    void ShowLogWindow(bool show);
    // Keeps the windows as they were placed, moved or shrunk into the frame where they no longer fit.
    void FitWindows();
    // How the windows lie over each other, for the next start.
    void StoreWindowOrder() const;
    // The places of the frame and the log window as they are now, and the order of the windows.
    void StoreWindowPlaces();
    // Over every other window, and active, when it is shown.
    void BringToFront(QMdiSubWindow* window);
    void RestoreWindowOrder();
    bool IsLogWindowShown() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The script hot keys, wherever the focus is in this window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Restart {
        bool restartAtExit;
        int useNewParam;
    };

    // Every message has its case here: one that nobody handles does not compile.
    int Handle(FrameMessage& message);
    // Keeps a message that opens a window until no modal box or dialog is up; a later one of its kind replaces it.
    void HandleAfterModal(FrameMessage message);
    int ShowBox(const FrameMsg::ShowBox& box);
    int ShowWarning(const FrameMsg::AlarmWarning& warning);
    int AskUnstack(const FrameMsg::AskUnstack& ask);
    void RunLogPrintCommand(const FrameMsg::LogPrint& print);
    void RunPostedCommand(CommandId id);
    void RunDeferredCommands();
    void CreateLogWindow();
    void UndoRestartRequest();
    // The windows stretch or shrink with the room that the geometry bar gives up or takes, so that they still fill
    // what they filled.
    void FollowGeometryBar(const QResizeEvent& area);

    CInitInfo& m_config;
    RunState& m_run;
    Services* m_services = nullptr;
    CLogDoc* m_survey = nullptr;
    CommandTable m_commands;
    QMdiArea* m_area;
    std::unique_ptr<MainMenu> m_menu;
    FrameStatusBar* m_status = nullptr;
    QMdiSubWindow* m_logWindow = nullptr;
    LogView* m_logView = nullptr;
    // The frame's size when the geometry bar last asked for another height, until the area has taken it.
    std::optional<QSize> m_barHeightChanging;
    QToolBar* m_tapeBar = nullptr;
    CTapeStatus* m_tapeStatus = nullptr;
    std::unique_ptr<FrameSpreadDocument> m_spreadDocument;
    CGeometryToolBarDlg* m_geometryBar = nullptr;

    int m_boardCommandsRunning = 0;
    int m_waits = 0;
    std::string m_shownDataState; // as the status bar shows it
    std::deque<CommandId> m_deferredCommands;
    std::vector<FrameMessage> m_afterModal;
    std::optional<Restart> m_beforeRestartRequest;
    bool m_singleBoxOpen = false;
    std::map<AlarmCode, QDialog*> m_openWarnings;
    std::unique_ptr<HeldFunctionKeys> m_heldKeys;
    const QEvent* m_keyPassedOn = nullptr; // a script hot key that goes on to the window
    std::unique_ptr<ProcessingDialogs> m_scriptEditors;
    std::unique_ptr<FrameSounds> m_sounds;
    std::unique_ptr<LogPrinter> m_logPrinter;
};
