#include "network/slave_driver.h"

#include "core/folders.h"
#include "core/log_file.h"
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
    : m_log(std::make_unique<CLogFile>(ProtocolLogName())), m_network(config, cards, *m_log)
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
    // The new program counts packets from 1.
    for (int line = 0; line < m_network.LinesInUse(); ++line)
        m_network.ResetCommandPort(line);
    return true;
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

void CSlaveDriver::TerminateWorkerThreads()
{
    m_network.Stop();
    m_ports.StopAll();
}
