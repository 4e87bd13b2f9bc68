#include "network/boards/management_commands.h"

#include "model/config/init_info.h"
#include "platform/settings.h"

namespace {

constexpr std::string_view kGuardWordSetting = "LoaderGuardWord";
constexpr std::int32_t kDefaultGuardWord = 0x51564C44;
constexpr std::int32_t kCodeBufferAddress = 0x614000;
constexpr std::size_t kLoaderBlockSize = 48;
constexpr std::size_t kReservedTuningWords = 7;
constexpr std::size_t kPilotSamplesPerPacket = 350;

// Writes the lines that every command has before and after it, all under the command's lock.
bool Logged(CommandSender& sender, const VqCommand& command, const char* method, const std::function<bool()>& send)
{
    const auto lock = sender.Lock(command.group);
    const LayerLog& log = sender.Network().Log();
    log.Basic("%s %s()\r\n", command.name, method);
    const bool sent = send();
    if (sent)
        log.Basic("%s %s() Succeed\r\n", command.name, method);
    else
        log.Error("*** %s %s() Failed\r\n", command.name, method);
    return sent;
}

bool ToAll(CommandSender& sender, const VqCommand& command, const char* method, ByteSpan data = {})
{
    return Logged(sender, command, method, [&] { return sender.SendCmdToAll(command, data); });
}

bool ToOne(CommandSender& sender, const VqCommand& command, const char* method, int line, int board, ByteSpan data = {})
{
    return Logged(sender, command, method, [&] { return sender.SendCmdToOne(command, line, board, data); });
}

// A board that goes down cuts off those behind it.
bool ToAllFarthestFirst(CommandSender& sender, const VqCommand& command, const char* method)
{
    return Logged(sender, command, method, [&] { return sender.SendCmdToAllFromLastToFirst(command); });
}

Bytes TuningBlock(const NetworkTuningParams& tuning)
{
    ByteWriter block;
    for (const NetworkTuningField& field : kNetworkTuningFields)
        block.I32(tuning.*field.member);
    return block.Fill(4 * kReservedTuningWords).Release();
}

Bytes LineSizeBlock(const LineNetwork& network, int line)
{
    const NetworkTuningParams t = network.Tuning();
    return VqWords(t.m_nNetworkSpeedInKbPerSec, t.m_nRoutingDelayInMSec, network.BoardsOn(line),
                   network.MaxBoardsPerLine(), t.m_nTxAckTimeOutInMSec, t.m_nDRSocketMaxRetryTxEtherPacket,
                   t.m_nVQPacketMaxRetryTxSocketPacket, t.m_nVQPacketMaxRetryTxVQPacket, t.m_nEthernetType,
                   t.m_nLineDelayInMSec, t.m_nQuarvelLostLinkResetTimeOutInSec, t.m_nUploadNetworkSpeedInKbPerSec,
                   network.LinesInUse(), network.Config().GetTotalQuarvels());
}

Bytes PilotBlock(std::size_t offset, std::size_t packets, std::size_t number, std::size_t totalBytes,
                 std::span<const float> samples = {})
{
    ByteWriter out;
    for (const std::size_t word : {offset, std::size_t{0}, packets, number, totalBytes})
        out.U32(static_cast<std::uint32_t>(word));
    return out.WriteArray(samples).Release();
}

} // namespace

// INIT

bool InitCommands::SetTotalQuarvelCmd()
{
    const auto lock = m_sender.Lock(VqGroup::Init);
    const LineNetwork& network = m_sender.Network();
    network.Log().Basic("VQ_INIT_SET_TOTAL_QUARVEL_CMD SetTotalQuarvelCmd()\r\n");
    network.ApplyEthernetTypeMode();

    std::vector<AddressedData> packets;
    for (int line = 0; line < network.LinesInUse(); ++line) {
        if (network.BoardsOn(line) > 0)
            packets.push_back({line, 0, network.BoardsOn(line) - 1, LineSizeBlock(network, line)});
    }
    const EachResult result = m_sender.SendCmdToEach(VQ_INIT_SET_TOTAL_QUARVEL_CMD, packets);
    if (result)
        network.Log().Basic("VQ_INIT_SET_TOTAL_QUARVEL_CMD SetTotalQuarvelCmd Succeed\r\n");
    else if (result.unsent)
        network.Log().Error("*** VQ_INIT_SET_TOTAL_QUARVEL_CMD Failed on segment %d\r\n", result.unsent->line);
    else
        network.Log().Error("*** VQ_INIT_SET_TOTAL_QUARVEL_CMD SetTotalQuarvelCmd() Failed\r\n");
    return result.succeeded;
}

bool InitCommands::SetNetworkParameterCmd(const NetworkTuningParams& tuning)
{
    m_sender.Network().SetTuning(tuning);
    m_sender.Network().ApplyEthernetTypeMode();
    return ToAll(m_sender, VQ_INIT_NETWORK_PARAMETER_CMD, "SetNetworkParameterCmd", TuningBlock(tuning));
}

bool InitCommands::SetNetworkParameterCmd(int line, int board, const NetworkTuningParams& tuning)
{
    m_sender.Network().ApplyEthernetTypeMode();
    return ToOne(m_sender, VQ_INIT_NETWORK_PARAMETER_CMD.WithAnswer().WithAck(SocketAck::Off), "SetNetworkParameterCmd",
                 line, board, TuningBlock(tuning));
}

bool InitCommands::ResetQuarvelCmd(int line, int board)
{
    return ToOne(m_sender, VQ_INIT_RESET_CMD, "ResetQuarvelCmd", line, board);
}

bool InitCommands::ResetAllQuarvelAtOnce()
{
    return ToAllFarthestFirst(m_sender, VQ_INIT_RESET_CMD, "ResetAllQuarvelAtOnce");
}

bool InitCommands::PowerDownQuarvelCmd(int line, int board)
{
    return ToOne(m_sender, VQ_INIT_POWER_DOWN_CMD, "PowerDownQuarvelCmd", line, board);
}

bool InitCommands::PowerDownAllQuarvelAtOnce()
{
    return ToAllFarthestFirst(m_sender, VQ_INIT_POWER_DOWN_CMD, "PowerDownAllQuarvelAtOnce");
}

bool InitCommands::PowerUpSignalCmd(bool on)
{
    return ToAll(m_sender, VQ_INIT_POWER_UP_SIGNAL_CMD, "PowerUpSignalCmd", VqWords(int{on}));
}

bool InitCommands::PowerUpSignalCmd(int line, int board, bool on, bool waitForAnswer)
{
    return ToOne(m_sender, VQ_INIT_POWER_UP_SIGNAL_CMD.WithAnswer(waitForAnswer), "PowerUpSignalCmd", line, board,
                 VqWords(int{on}));
}

bool InitCommands::BlinkPowerLedCmd(int line, int board, const std::array<std::int32_t, 4>& pattern)
{
    return ToOne(m_sender, VQ_INIT_BLINK_POWER_LED_CMD, "BlinkPowerLedCmd", line, board,
                 ByteWriter().WriteArray(pattern).Release());
}

// LOADER

LoaderCommands::LoaderCommands(CommandSender& sender) : m_sender(sender)
{
    const auto guardWord = TheSettings().GetInt("", kGuardWordSetting);
    if (!guardWord)
        TheSettings().SetDefault("", kGuardWordSetting, kDefaultGuardWord);
    m_block.I32(guardWord.value_or(kDefaultGuardWord)).Seek(kLoaderBlockSize);
}

// `words` go behind the guard word.
bool LoaderCommands::SendBlock(const VqCommand& command, const char* method, ByteSpan words, ByteSpan code)
{
    const auto lock = m_sender.Lock(VqGroup::Loader);
    m_block.Seek(4).Append(words);
    return ToAll(m_sender, command, method, ByteWriter().Append(m_block.Data()).Append(code).Release());
}

bool LoaderCommands::SendInitCodeBufferCommand()
{
    return SendBlock(VQ_LOADER_INIT_CODE_BUFFER_CMD, "SendInitCodeBufferCommand", VqWords(kCodeBufferAddress));
}

bool LoaderCommands::SendNormalDataCommand(std::uint32_t sectionCode, std::uint32_t address, ByteSpan code)
{
    const VqCommand& command = VQ_LOADER_NORMAL_DATA_CMD;
    return SendBlock(command, "SendNormalDataCommand",
                     VqWords(command.sub, sectionCode, address, static_cast<std::uint32_t>(code.size())), code);
}

bool LoaderCommands::SendCompressDataCommand(std::uint32_t sectionCode, std::uint32_t first, std::uint32_t last,
                                             ByteSpan word)
{
    const VqCommand& command = VQ_LOADER_COMPRESS_DATA_CMD;
    ByteWriter words;
    words.U32(command.sub).U32(sectionCode).U32(first).U32(last);
    for (const std::uint8_t byte : word)
        words.U32(byte);
    return SendBlock(command, "SendCompressDataCommand", words.Data());
}

bool LoaderCommands::SendDownloadEndCommand(std::uint32_t checksum)
{
    return SendBlock(VQ_LOADER_END_DOWNLOAD_CMD, "SendDownloadEndCommand",
                     VqWords(VQ_LOADER_END_DOWNLOAD_CMD.sub, checksum));
}

bool LoaderCommands::ExecuteNewCode()
{
    return ToAll(m_sender, VQ_LOADER_EXECUTE_NEW_CODE_CMD, "ExecuteNewCode");
}

// PC_PILOT

bool PilotCommands::SendPilotToBoards(std::span<const float> pilot, std::stop_token stop)
{
    if (stop.stop_requested() || !BeginPilotTransfer())
        return false;
    const bool sent = SendPilotData(pilot, stop);
    return EndPilotTransfer() && sent;
}

bool PilotCommands::BeginPilotTransfer()
{
    return ToAll(m_sender, VQ_PC_PILOT_BEGIN_TRANSFER_CMD, "BeginPilotTransfer", PilotBlock(0, 1, 1, 0));
}

bool PilotCommands::EndPilotTransfer()
{
    return ToAll(m_sender, VQ_PC_PILOT_END_TRANSFER_CMD, "EndPilotTransfer", PilotBlock(0, 1, 1, 0));
}

bool PilotCommands::SendPilotData(std::span<const float> pilot, const std::stop_token& stop)
{
    const auto lock = m_sender.Lock(VqGroup::PcPilot);
    const LayerLog& log = m_sender.Network().Log();
    const std::size_t fullPackets = pilot.size() / kPilotSamplesPerPacket;
    const std::size_t packets = (pilot.size() + kPilotSamplesPerPacket - 1) / kPilotSamplesPerPacket;

    log.Basic("VQ_PC_PILOT_DATA_TRANSFER_CMD SendPilotData()\r\n");
    for (std::size_t index = 0; index < packets; ++index) {
        if (stop.stop_requested())
            return false;
        if (index < fullPackets)
            log.Basic("Controller Sending Pilot Back %d packet out of %d \r\n", index + 1, fullPackets);
        else
            log.Basic("Controller Sending Pilot last remainder packet\r\n");

        const std::size_t first = index * kPilotSamplesPerPacket;
        const auto samples = pilot.subspan(first, std::min(kPilotSamplesPerPacket, pilot.size() - first));
        if (!m_sender.SendCmdToAll(VQ_PC_PILOT_DATA_TRANSFER_CMD, PilotBlock(first * sizeof(float), packets, index + 1,
                                                                             pilot.size_bytes(), samples))) {
            log.Error("*** VQ_PC_PILOT_DATA_TRANSFER_CMD SendPilotData() Failed\r\n");
            return false;
        }
        log.Basic("VQ_PC_PILOT_DATA_TRANSFER_CMD SendPilotData() Succeed\r\n");
    }
    log.Basic("VQ_PC_PILOT_DATA_TRANSFER_CMD SendPilotData Succeed\r\n");
    return true;
}
