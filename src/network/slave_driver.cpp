#include "network/slave_driver.h"

#include "core/files/folders.h"
#include "core/logging/error_log.h"
#include "core/logging/log_file.h"
#include "core/operator/frame_messages.h"
#include "model/config/init_info.h"
#include "network/startup/program_upload.h"

namespace {

std::string ProtocolLogName()
{
    const std::string folder = DebugFileFullPath();
    const bool usable = folder.size() >= 3 && folder.size() <= 1023;
    return MakeFolderFilePath(usable ? folder : MakeParamsFilePath(kDiagnosticFolder), "VQNetProto");
}

} // namespace

CSlaveDriver::CSlaveDriver(CInitInfo& config, NetworkCards& cards)
    : m_log(std::make_unique<CLogFile>(ProtocolLogName())), m_network(config, cards, *m_log),
      m_taskTables(config.m_bNoBoards)
{}

CSlaveDriver::~CSlaveDriver()
{
    TerminateWorkerThreads();
}

std::optional<int> CSlaveDriver::FindLinesOnAllNetworkCards()
{
    const auto cards = ::FindLinesOnAllNetworkCards(m_network, m_init);
    m_cards = cards.value_or(std::vector<LineCard>{});
    return cards ? std::optional(static_cast<int>(m_cards.size())) : std::nullopt;
}

void CSlaveDriver::ShowSystemSummary()
{
    ::ShowSystemSummary(m_network.Config(), m_cards, m_network.Progress());
}

void CSlaveDriver::LogSystemSummary() const
{
    ::LogSystemSummary(m_network.Config(), m_cards);
}

std::string CSlaveDriver::CardDescription(int line) const
{
    return line >= 0 && line < std::ssize(m_cards) ? m_cards[line].description : "";
}

bool CSlaveDriver::LoadSeismicCode()
{
    return LoadSeismicCode(MakeProgramFilePath("firmware\\Tarnix.exe"));
}

bool CSlaveDriver::LoadSeismicCode(const std::string& path)
{
    const auto paused = m_polling.Pause();
    if (!LoadFirmware(path))
        return false;
    // The new program counts packets from 1; a line that did not hear that could not take the next command.
    bool reset = true;
    for (int line = 0; line < m_network.LinesInUse(); ++line)
        reset = m_network.ResetCommandPort(line) && reset;
    return reset;
}

bool CSlaveDriver::LoadFirmware(const std::string& path)
{
    const auto paused = m_polling.Pause();
    return ProgramUpload(m_sender, m_status, m_power, m_survey.AdjustsSpeed()).LoadFirmware(path);
}

bool CSlaveDriver::SetNetworkParameterCmd()
{
    return m_init.SetNetworkParameterCmd(m_network.Config().m_Tuning);
}

void CSlaveDriver::SetStatusSurroundings(StatusSurroundings surroundings)
{
    m_surroundings = std::move(surroundings);
}

ReportSources CSlaveDriver::StatusSources() const
{
    ReportSources sources;
    sources.config = &m_network.Config();
    sources.records = &m_status.Records();
    if (m_surroundings.params) {
        sources.paramsHold = m_surroundings.params();
        sources.params = sources.paramsHold.get();
    }
    sources.answered = [this](int line, int board) { return m_network.HasAnswered(line, board); };
    sources.armed = m_surroundings.armed && m_surroundings.armed();
    sources.instrumentTest = m_surroundings.instrumentTest && m_surroundings.instrumentTest();
    sources.cardDescription = [this](int line) { return CardDescription(line); };
    sources.cycleTimes = m_surroundings.cycleTimes;
    if (m_surroundings.watchdog)
        sources.alarmCounters = [watchdog = m_surroundings.watchdog]() -> std::optional<AlarmCounters> {
            const CQuillaneAlarm* alarm = watchdog();
            return alarm ? std::optional(alarm->Counters()) : std::nullopt;
        };
    return sources;
}

void CSlaveDriver::PrintAllBoardsStatus(const LineWriter& write, std::string_view end) const
{
    ::PrintAllBoardsStatus(StatusSources(), write, end);
}

void CSlaveDriver::PollNextBoardTaskInfo()
{
    const auto [line, board] = m_nextTaskBoard;
    if (line < m_network.LinesInUse() && board < m_network.BoardsOn(line))
        m_taskTables.GetAndStoreTaskInfo(m_status, line, board);

    // On to the next board, past the lines without boards, and round again.
    int nextLine = line;
    int nextBoard = board + 1;
    while (nextBoard >= m_network.BoardsOn(nextLine)) {
        nextBoard = 0;
        if (++nextLine >= m_network.LinesInUse()) {
            nextLine = 0;
            break;
        }
    }
    m_nextTaskBoard = {nextLine, nextBoard};
}

bool CSlaveDriver::CreateStatusPollingThread()
{
    if (m_statusPolling)
        return true;
    StatusPolling::Hooks hooks{
        .sources = [this] { return StatusSources(); },
        .busy = m_surroundings.busy,
        .watchdog = m_surroundings.watchdog,
        .showBoard =
            [](int line, int board) {
                PostToFrame(FrameMsg::ShowBoardStatus{line, board});
            },
        .pollTaskTable = [this] { PollNextBoardTaskInfo(); },
        .writeFirstReport =
            [](const ReportSources& sources) {
                const ErrorLogDump dump;
                ::PrintAllBoardsStatus(sources, dump, "\n");
            },
    };
    m_statusPolling = std::make_unique<StatusPolling>(m_status, m_polling, m_statusState, std::move(hooks));
    m_statusPolling->Start();
    return true;
}

void CSlaveDriver::TerminateWorkerThreads()
{
    if (m_statusPolling)
        m_statusPolling->Stop();
    m_network.Stop();
    m_ports.StopAll();
}
