#pragma once

#include "network/boards/board_power.h"
#include "network/boards/polling_gate.h"
#include "network/protocol/receive_ports.h"
#include "network/startup/board_survey.h"
#include "network/status/status_polling.h"
#include "network/status/task_tables.h"

class CQuillaneAlarm;

// What the status judgement needs to know of the rest of the program. Any member may be left empty.
struct StatusSurroundings {
    std::function<std::shared_ptr<const CParams>()> params; // the survey's set in force
    std::function<bool()> armed;
    std::function<bool()> instrumentTest;
    std::function<bool()> busy; // the noise monitor, or a shot on its way
    std::function<CQuillaneAlarm*()> watchdog;
    std::function<CycleTimes()> cycleTimes;
};

// The acquisition network driver: one object for all boards of all lines. It owns the layers and wires them together;
// the work is theirs. Lines and boards count from 0.
class CSlaveDriver {
public:
    // Reports to a progress dialog, and obeys its Cancel, for as long as it lives. The dialog has to outlive it.
    class ProgressScope {
    public:
        ProgressScope(CSlaveDriver& driver, ProgressSink& sink) : m_progress(driver.m_network.Progress())
        {
            m_progress.Attach(&sink);
        }
        ProgressScope(const ProgressScope&) = delete;
        ProgressScope& operator=(const ProgressScope&) = delete;
        ~ProgressScope() { m_progress.Attach(nullptr); }

    private:
        NetworkProgress& m_progress;
    };

    // The configuration need not have been read yet.
    explicit CSlaveDriver(CInitInfo& config, NetworkCards& cards = SystemNetworkCards());
    ~CSlaveDriver();

    // Start-up, in this order, on the thread that owns the configuration. An empty result is a cancel.

    // The number of lines. May be repeated until the threads are created.
    std::optional<int> FindLinesOnAllNetworkCards();
    [[nodiscard]] bool CreateStatusAndResponseThreads() { return m_ports.CreateStatusAndResponseThreads(); }
    std::optional<BoardCheck> CheckAllBoards() { return m_survey.CheckAllBoards(); }
    void ShowSystemSummary();
    // The program "firmware\Tarnix.exe" of the program folder, or another file.
    [[nodiscard]] bool LoadSeismicCode();
    [[nodiscard]] bool LoadSeismicCode(const std::string& path);
    // Sends the configuration's tuning record to the boards, and works with it from now on.
    [[nodiscard]] bool SetNetworkParameterCmd();
    [[nodiscard]] bool CreateNoiseDataThreads(const PacketHandler& handler)
    {
        return m_ports.CreateNoiseDataThreads(handler);
    }
    [[nodiscard]] bool CreateShotDataThreads(const PacketHandler& handler)
    {
        return m_ports.CreateShotDataThreads(handler);
    }
    void LogSystemSummary() const;
    // The last step: from now on every board is judged every few seconds.
    [[nodiscard]] bool CreateStatusPollingThread();

    // Shutdown, in this order.

    // False also when the boards are to stay on, which PowersDownAtExit tells.
    [[nodiscard]] bool PowerDownAtExit() { return m_powerDownAtExit && m_power.PowerDownQuarvelCmd(); }
    // Commands under way fail, and so do all later ones. On return no packet handler runs any more.
    void TerminateWorkerThreads();

    // In between, from any thread.

    InitCommands& Init() { return m_init; }
    StatusCommands& Status() { return m_status; }
    PilotCommands& Pilot() { return m_pilot; }
    BoardPower& Power() { return m_power; }
    CommandSender& Sender() { return m_sender; }
    LineNetwork& Network() { return m_network; }
    PollingGate& Polling() { return m_polling; }
    CLogFile& ProtocolLog() { return *m_log; }

    // The judgement of the boards and its inputs at this moment. The surroundings are set once, before the status
    // polling thread is created.
    void SetStatusSurroundings(StatusSurroundings surroundings);
    ReportSources StatusSources() const;
    StatusAlarmState& StatusState() { return m_statusState; }
    // Null without a watchdog.
    CQuillaneAlarm* Watchdog() const { return m_surroundings.watchdog ? m_surroundings.watchdog() : nullptr; }
    FirmwareTaskStore& TaskTables() { return m_taskTables; }
    void PrintAllBoardsStatus(const LineWriter& write, std::string_view end) const;
    // Reads the task table of one board after the other, so that the stack maxima are kept up to date.
    void PollNextBoardTaskInfo();

    // Uploads and starts any program, such as a loader update. The polling pauses meanwhile.
    [[nodiscard]] bool LoadFirmware(const std::string& path);
    // Returns when no ACQPARAM command is in progress.
    void WaitForCommandLock() { m_sender.Lock(VqGroup::AcqParam).unlock(); }
    // The tap has to outlive the driver.
    void SetFrameTap(FrameTap* tap) { m_network.Context().tap = tap; }
    // Empty for a line that was not found.
    std::string CardDescription(int line) const;

    bool PowersDownAtExit() const { return m_powerDownAtExit; }
    void SetPowerDownAtExit(bool powerDown) { m_powerDownAtExit = powerDown; }

private:
    std::unique_ptr<CLogFile> m_log;
    LineNetwork m_network;
    CommandSender m_sender{m_network};
    InitCommands m_init{m_sender};
    StatusCommands m_status{m_sender};
    PilotCommands m_pilot{m_sender};
    BoardPower m_power{m_network, m_init, m_status};
    BoardSurvey m_survey{m_network, m_init, m_status};
    PollingGate m_polling;
    std::vector<LineCard> m_cards;
    std::atomic<bool> m_powerDownAtExit = true;
    ReceivePorts m_ports{m_sender};

    StatusSurroundings m_surroundings;
    StatusAlarmState m_statusState;
    FirmwareTaskStore m_taskTables;
    std::pair<int, int> m_nextTaskBoard{0, 0};
    std::unique_ptr<StatusPolling> m_statusPolling;
};
