#include "network/acquisition/shot_port/shot_data_port.h"

#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "core/util/string_helpers.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "network/acquisition/noise/noise_monitor_driver.h"
#include "network/acquisition/pilot/pilot_store.h"
#include "network/acquisition/shot_port/trigger_log.h"
#include "network/link/layer_log.h"
#include "network/protocol/vq_commands.h"

namespace {

constexpr std::size_t kChannelIndexInTraceHeader = 4;

// Whole samples that a byte count covers.
std::size_t SamplesIn(std::size_t bytes)
{
    return (bytes + 3) / 4;
}

void CopyPilotSamples(std::vector<float>& buffer, std::size_t offset, ByteSpan payload, int& count)
{
    const std::size_t first = SamplesIn(offset);
    const std::size_t samples = std::min(payload.size() / 4, buffer.size() - std::min(first, buffer.size()));
    ByteReader(payload).ReadArray(std::span(buffer).subspan(std::min(first, buffer.size()), samples));
    count += static_cast<int>(SamplesIn(payload.size()));
}

} // namespace

bool IsSameShotTime(float a, float b)
{
    if (std::abs(a - b) > 43200) {
        if (a < 43200)
            a += 86400;
        else
            b += 86400;
    }
    return std::abs(a - b) <= 1.0f;
}

float SecondsOfDay(const LocalTime& time)
{
    return static_cast<float>(time.fields.tm_hour * 3600 + time.fields.tm_min * 60 + time.fields.tm_sec) +
           static_cast<float>(time.milliseconds) / 1000.0f;
}

ShotDataPort::ShotDataPort(const CInitInfo& config, LiveParams& params, ShotState& state, TransferStore& store,
                           PilotStore& pilot, NoiseMonitorDriver& noise, const LayerLog& log, ShotPortActions actions)
    : m_config(config), m_params(params), m_state(state), m_store(store), m_pilot(pilot), m_noise(noise), m_log(log),
      m_actions(std::move(actions))
{}

std::optional<ShotDataPort::Source> ShotDataPort::Identify(const BoardPacket& packet) const
{
    const int line = packet.line;
    const int board = packet.board;
    if (board < 0 || board >= kMaxBoards) {
        m_log.Error("*** VQ_SHOT_DATA_PORT: Invalid iQuarvNdx =%d\r\n", board);
        return std::nullopt;
    }
    const auto dataBoard = m_config.GetDataBoardIndex(line + 1, board + 1);
    if (!dataBoard) {
        m_log.Error("*** VQ_SHOT_DATA_PORT: GetAcqUnitId Failed\r\n");
        return std::nullopt;
    }
    const int channels = m_config.m_Lines[line].m_Boards[board].m_nChannels;
    const int unit = *dataBoard - 1;
    if (channels > 0 && (unit < 0 || unit >= kMaxBoards)) {
        m_log.Error("*** VQ_SHOT_DATA_PORT: Invalid iFileExt =%d\r\n", unit);
        return std::nullopt;
    }
    int systemBoard = board;
    for (int before = 0; before < line; ++before)
        systemBoard += m_config.GetNumBoardsOnLine(before);
    if (systemBoard >= kMaxBoards) {
        m_log.Error("*** VQ_SHOT_DATA_PORT: Invalid iQuarvExt =%d\r\n", systemBoard);
        return std::nullopt;
    }
    return Source{line, board, channels > 0 ? unit : -1, systemBoard, channels};
}

void ShotDataPort::OnPacket(const BoardPacket& packet)
{
    const auto from = Identify(packet);
    if (!from)
        return;
    const Transfer transfer = ReadTransfer(packet.data);
    switch (packet.header.sub) {
    case VQ_ACQSHOT_DATA_CMD.sub: OnData(*from, transfer); break;
    case VQ_ACQSHOT_HEADER_CMD.sub: OnHeader(*from, transfer); break;
    case VQ_ACQSHOT_NOISE_CMD.sub: OnLists(*from, transfer); break;
    case VQ_ACQSHOT_STATUS_CMD.sub: OnStatus(*from, transfer); break;
    case VQ_ACQSHOT_TRIGGER_ENABLE_CMD.sub: OnTriggerEnable(*from); break;
    case VQ_ACQSHOT_BOARD_TRIGGERED_CMD.sub: OnBoardTriggered(*from, transfer); break;
    case VQ_ACQSHOT_ACQUIRE_ABORTED_CMD.sub: OnAborted(*from); break;
    case VQ_ACQSHOT_PILOT_DATA_CMD.sub: OnPilotData(transfer); break;
    case VQ_ACQSHOT_ACQUISITION_RESUMING_CMD.sub: OnResuming(*from); break;
    case VQ_ACQSHOT_WHACKER_HEADER_CMD.sub: m_state.Count(from->systemBoard, ShotState::Header); break;
    case VQ_ACQSHOT_WHACKER_DATA_CMD.sub:
        m_state.Count(from->systemBoard, ShotState::Data);
        OnWackerData(transfer);
        break;
    default:
        TriggerLog(DebugTrace::TriggerLevel1, "*** VQ_SHOT_DATA_PORT: default:INVALID PACKET");
        m_log.Error("*** VQ_SHOT_DATA_PORT: default:INVALID PACKET\r\n");
        return;
    }
}

void ShotDataPort::OnData(const Source& from, const Transfer& transfer)
{
    m_state.Count(from.systemBoard, ShotState::Data);
    if (from.unit < 0)
        return;
    // A packet that would land outside the board's memory is dropped: it cannot belong to this shot.
    if (!m_store.WriteData(from.unit, transfer.dwPacketStartPos, transfer.payload)) {
        m_log.Error("*** VQ_SHOT_DATA_PORT: RX VQ_ACQSHOT_DATA_CMD FROM SEGMENT %d QUARV %d dwPacketStartPos=%d "
                    "dwVQCmdDataLength=%d does not fit\r\n",
                    from.line + 1, from.board + 1, transfer.dwPacketStartPos,
                    transfer.payload.size() + Transfer::kHeaderSize);
        return;
    }
    if (transfer.dwPacketStartPos == 0)
        m_log.Extended("VQ_SHOT_DATA_PORT: RX VQ_ACQSHOT_DATA_CMD FROM SEGMENT %d QUARV %d (QVS Only Log First Data "
                       "Packet) dwPacketStartPos=%d dwVQCmdDataLength=%d\r\n",
                       from.line + 1, from.board + 1, transfer.dwPacketStartPos,
                       transfer.payload.size() + Transfer::kHeaderSize);
    ++m_state.storedPackets;
}

void ShotDataPort::OnHeader(const Source& from, const Transfer& transfer)
{
    m_state.Count(from.systemBoard, ShotState::Header);
    TriggerLog(DebugTrace::TriggerLevel2, "RX VQ_ACQSHOT_HEADER_CMD FROM SEGMENT %d QUARV %d", from.line + 1,
               from.board + 1);
    m_state.pilotReception = m_state.pilotThread = false;
    m_state.dataTransfer = true;
    if (m_state.triggered.exchange(false)) {
        if (!m_state.pilotDone)
            PostPlaySound(SoundCommand::LoopSend);
        m_state.ResetTriggerEnableFlags();
        m_noise.SetState(NoiseMonitorState::Acquiring);
        m_state.transferStarted.Set();
    }
    m_state.pilotDone = false;

    if (from.unit < 0) {
        m_log.Error("*** VQ_SHOT_DATA_PORT: RX VQ_ACQSHOT_HEADER_CMD TOTAL CHANNEL<=0 FROM SEGMENT %d QUARV %d\r\n",
                    from.line + 1, from.board + 1);
        return;
    }
    // The board numbers its own channels from 0; the record wants them through the whole system.
    Bytes header(transfer.payload.begin(), transfer.payload.end());
    const auto traces = static_cast<int>(std::clamp<std::int32_t>(ByteReader(header).I32(), 0, kChannelsPerBoard));
    for (int trace = 0; trace < traces; ++trace) {
        const std::size_t at = kUnitHeaderFixedBytes + kTraceHeaderBytes * trace + kChannelIndexInTraceHeader;
        if (transfer.dwPacketStartPos != 0 || at + 4 > header.size())
            break;
        const std::uint32_t channel = ByteReader(header).Seek(at).U32() + 8 * static_cast<std::uint32_t>(from.unit);
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<std::uint8_t>(channel >> 8 * i);
    }
    const bool written = m_store.WriteHeader(from.unit, transfer.dwPacketStartPos, header);
    m_log.Extended("SetFilePointer(iFileExt=%d iTmpNdx=0) Result=%d   dwPacketStartPos=%d  dwVQCmdDataLength=%d  "
                   "Write Result=%d nBufrWritten=%d for SEGMENT %d QUARV %d\r\n",
                   from.unit, transfer.dwPacketStartPos, transfer.dwPacketStartPos, header.size(), written,
                   written ? header.size() : 0, from.line + 1, from.board + 1);
    ++m_state.storedPackets;
}

void ShotDataPort::OnLists(const Source& from, const Transfer& transfer)
{
    if (from.unit < 0)
        return;
    if (!m_store.WriteLists(from.unit, transfer.dwPacketStartPos, transfer.payload))
        m_log.Error("*** VQ_SHOT_DATA_PORT: RX VQ_ACQSHOT_NOISE_CMD FROM SEGMENT %d QUARV %d  dwPacketStartPos=%d "
                    "dwVQCmdDataLength=%d does not fit\r\n",
                    from.line + 1, from.board + 1, transfer.dwPacketStartPos, transfer.payload.size());
    ++m_state.storedPackets;
}

void ShotDataPort::OnStatus(const Source& from, const Transfer& transfer)
{
    m_state.Count(from.systemBoard, ShotState::Status);
    if (from.unit < 0)
        return;
    if (transfer.payload.size() < kShotStatusBytes) {
        const char* format = "*** VQ_SHOT_DATA_PORT: RX VQ_ACQSHOT_STATUS_CMD FROM SEGMENT %d QUARV %d:  Bad Cmd "
                             "Length=%d";
        const auto length = transfer.payload.size() + Transfer::kHeaderSize;
        TriggerLog(DebugTrace::TriggerLevel1, format, from.line + 1, from.board + 1, length);
        m_log.Error(format, from.line + 1, from.board + 1, length);
        return;
    }
    ShotStatus status;
    std::ranges::copy(transfer.payload.first(kShotStatusBytes), status.bytes.begin());
    const auto triggerTime = m_state.TriggerTime();
    status.SetShotTime(triggerTime ? SecondsOfDay(*triggerTime) : 0.0f);
    TriggerLog(DebugTrace::TriggerLevel2,
               "VQ_SHOT_DATA_PORT: RX VQ_ACQSHOT_STATUS_CMD FROM SEGMENT %d QUARV %d: m_ShotStatus[iFileExt=%d]."
               "shot_time=%f (%s)",
               from.line + 1, from.board + 1, from.unit, status.ShotTime(), FormatSecondsHMS(status.ShotTime()));
    m_store.PostStatus(from.unit, status, transfer.statusWord);
    ++m_state.storedPackets;
}

void ShotDataPort::OnTriggerEnable(const Source& from)
{
    m_log.Extended("RX VQ_ACQSHOT_TRIGGER_ENABLE_CMD FROM SEGMENT %d QUARV %d\r\n", from.line + 1, from.board + 1);
    m_state.Count(from.systemBoard, ShotState::TriggerEnable);
    PostPlaySound(SoundCommand::StopLoop);
    m_state.dataTransfer = m_state.readyForTrigger = false;
    if (!m_state.ClearTriggerEnable(from.systemBoard))
        return;
    if (m_actions.enableMasterTriggerOut)
        m_actions.enableMasterTriggerOut();
    m_noise.SetState(NoiseMonitorState::Idle);
    TriggerLog(DebugTrace::TriggerLevel2, "ReleaseSemaphore( m_hSlaveReadyForTrigggerSemaphore, 1, NULL );");
    m_state.readyForTriggerSignal.Set();
    if (m_actions.restartSelfTrigger)
        m_actions.restartSelfTrigger();
    m_state.readyForTrigger = true;
}

void ShotDataPort::OnBoardTriggered(const Source& from, const Transfer& transfer)
{
    m_state.readyForTrigger = false;
    const LocalTime now = Clock::Local();
    m_state.SetTriggerTime(now);
    AppendErrorLogBlankLines(1);
    TriggerLog(DebugTrace::TriggerLevel2,
               "VQ_SHOT_DATA_PORT: RX VQ_ACQSHOT_BOARD_TRIGGERED_CMD FROM SEGMENT %d QUARV %d at %.2d:%.2d:%.2d.%3d",
               from.line + 1, from.board + 1, now.fields.tm_hour, now.fields.tm_min, now.fields.tm_sec,
               now.milliseconds);
    m_state.ClearCounters();
    m_state.Count(from.systemBoard, ShotState::Triggered);
    if (from.unit >= 0)
        m_store.StartShot(from.unit);
    m_state.triggered = true;
    m_state.pilotDone = false;
    const ParamsSnapshot params = m_params.Snapshot();
    if (params->m_bAudibleAcquisition)
        PostPlaySound(SoundCommand::LoopSweep);
    m_noise.SetState(NoiseMonitorState::Triggered);
    m_state.triggerDetected.Set();

    const int stackCount = ByteReader(transfer.payload.empty() ? ByteSpan(transfer.payload) : transfer.payload).I32();
    m_state.stackCountOfLastTrigger = stackCount;
    params->m_iStackCount = stackCount;

    // A stack that the boards begin afresh begins afresh in the controller too.
    const StackMode mode = params->m_nClateMode;
    const bool savesAtLimit = params->m_bAutoSave && !params->m_bSendEveryShots;
    if ((mode == StackMode::BeforeCorrelation ||
         ((mode == StackMode::AfterCorrelation || mode == StackMode::StackOnly) && savesAtLimit)) &&
        stackCount < params->m_nStackLim && m_actions.newStack)
        m_actions.newStack();
    ++m_state.storedPackets;

    const bool correlating = mode == StackMode::BeforeCorrelation || mode == StackMode::AfterCorrelation;
    if (correlating && params->m_iAcqCorrelationType == CorrelationType::RandomSource &&
        std::ranges::none_of(params->m_SpikeC.m_SpikeParam, &CSpikeParam::IsUsed))
        PostSingleMessageBox("*** ALL WACKER CHANNELS HAVE BEEN DISABLED ***\nPlease set the correct correlation "
                             "parameters\n",
                             BoxIcon::Error);
}

void ShotDataPort::OnAborted(const Source& from)
{
    m_state.Count(from.systemBoard, ShotState::Aborted);
    m_log.Error("*** VQ_SHOT_DATA_PORT: RX VQ_ACQSHOT_ACQUIRE_ABORTED_CMD FROM SEGMENT %d QUARV %d\r\n", from.line + 1,
                from.board + 1);
    m_state.aborted.Set();
}

bool ShotDataPort::OutsidePilotBuffer(const Transfer& transfer) const
{
    if (transfer.dwPacketStartPos <= static_cast<std::uint32_t>(m_store.BlockSamples()) * 4)
        return false;
    m_log.Error("*** VQ_SHOT_DATA_PORT: RX VQ_ACQSHOT_PILOT_DATA_CMD  INVALID_PACKET\r\n");
    return true;
}

void ShotDataPort::OnPilotData(const Transfer& transfer)
{
    if (transfer.dwPacketStartPos == 0) {
        m_state.pilotReception = true;
        m_state.pilotDone = m_state.pilotThread = false;
        m_pilot.samples = 0;
        if (m_params.Snapshot()->m_bAudibleShotBeingSend)
            PostPlaySound(SoundCommand::LoopSend);
        m_log.Extended("Controller Start Receiving Pilot\r\n");
    }
    if (OutsidePilotBuffer(transfer))
        return;
    const auto expected = static_cast<int>(SamplesIn(transfer.totalBytes));
    CopyPilotSamples(m_pilot.pilot, transfer.dwPacketStartPos, transfer.payload, m_pilot.samples);
    m_log.Extended("Controller Receiving Pilot %d Samples out of %d\r\n", m_pilot.samples, expected);
    if (m_pilot.samples == expected) {
        m_log.Extended("Controller Received the entire Pilot and start sending Pilot Back\r\n");
        if (m_actions.startPilotThread)
            m_actions.startPilotThread();
    }
}

void ShotDataPort::OnResuming(const Source& from)
{
    m_state.Count(from.systemBoard, ShotState::Resuming);
    TriggerLog(DebugTrace::TriggerLevel2,
               "VQ_SHOT_DATA_PORT: RX VQ_ACQSHOT_ACQUISITION_RESUMING_CMD FROM SEGMENT %d "
               "QUARV %d",
               from.line + 1, from.board + 1);
    m_state.pilotDone = m_state.dataTransfer = false;
    if (!m_state.pilotReception)
        PostPlaySound(SoundCommand::StopLoop);
    m_noise.SetState(NoiseMonitorState::Acquiring);
    m_state.resuming.Set();
}

void ShotDataPort::OnWackerData(const Transfer& transfer)
{
    const ParamsSnapshot params = m_params.Snapshot();
    const auto& settings = params->m_SpikeC.m_SpikeParam;
    const auto found = std::ranges::find_if(settings, [&](const CSpikeParam& setting) {
        return setting.IsUsed() && static_cast<std::uint32_t>(setting.m_iSpikeChannel) == transfer.whackerChannel;
    });
    if (found == settings.end())
        return;
    const auto k = static_cast<std::size_t>(found - settings.begin());

    std::unique_lock lock(m_pilot.lock);
    if (transfer.dwPacketStartPos == 0) {
        if (!m_state.pilotReception) {
            m_pilot.samples = 0;
            if (params->m_bAudibleShotBeingSend)
                PostPlaySound(SoundCommand::LoopSend);
            m_pilot.wackerSamples = {};
        }
        m_state.pilotReception = true;
        m_state.pilotDone = m_state.pilotThread = false;
        m_pilot.wackerSamples[k] = 0;
    }
    if (OutsidePilotBuffer(transfer))
        return;
    CopyPilotSamples(m_pilot.wackers[k], transfer.dwPacketStartPos, transfer.payload, m_pilot.wackerSamples[k]);
    const auto expected = static_cast<int>(SamplesIn(transfer.totalBytes));
    if (m_pilot.wackerSamples[k] == expected)
        m_pilot.samples = expected;
    int complete = 0;
    for (std::size_t i = 0; i < settings.size(); ++i)
        complete += settings[i].IsUsed() && m_pilot.wackerSamples[i] == m_pilot.samples;
    const auto used = static_cast<int>(std::ranges::count_if(settings, &CSpikeParam::IsUsed));
    lock.unlock();
    if (complete >= used && m_actions.startPilotThread)
        m_actions.startPilotThread();
}
