#include "network/acquisition/noise/noise_data_port.h"

#include "model/config/init_info.h"
#include "network/acquisition/noise/noise_monitor_driver.h"
#include "network/link/layer_log.h"

#include <cstring>

namespace {

constexpr std::size_t kChannelSamples = NoiseMonitorDriver::kBlockSamples;
constexpr std::uint32_t kNoiseDataSub = 1;

} // namespace

NoiseDataPort::NoiseDataPort(const CInitInfo& config, NoiseMonitorDriver& noise, const LayerLog& log, Actions actions)
    : m_config(config), m_noise(noise), m_log(log), m_actions(std::move(actions))
{}

void NoiseDataPort::OnPacket(const BoardPacket& packet)
{
    const int line = packet.line + 1;
    const int board = packet.board + 1;
    const auto dataBoard = m_config.GetDataBoardIndex(line, board);
    if (!dataBoard || m_config.m_Lines[packet.line].m_Boards[packet.board].m_nChannels <= 0)
        return;
    const int unit = *dataBoard - 1;
    if (unit < 0 || unit >= kMaxBoards) {
        m_log.Error("*** VQ_NOISE_DATA_PORT: iExt=%d   iExt>=MAX_SLAVES || iExt<0. From Line %d Board %d\r\n", unit,
                    line, board);
        return;
    }

    const std::lock_guard lock(m_lock);
    if (std::exchange(m_first, false) && m_actions.restartSelfTrigger)
        m_actions.restartSelfTrigger();
    if (packet.header.sub != kNoiseDataSub) {
        m_log.Error("*** VQ_NOISE_DATA_PORT: Invalid NOISE Command\r\n");
        return;
    }
    const Transfer transfer = ReadTransfer(packet.data);
    if (packet.data.size() < Transfer::kHeaderSize || transfer.payload.size() != kBoardBytes) {
        m_log.Error(
            "*** VQ_NOISE_DATA_PORT: iNoiseDataLen=%d   iNoiseDataLen != NOISE_SIZE_PER_QUARVEL*4. From Line %d "
            "Board %d\r\n",
            static_cast<int>(packet.data.size()) - static_cast<int>(Transfer::kHeaderSize), line, board);
        return;
    }

    const std::size_t boards = static_cast<std::size_t>(m_config.GetTotalBoards());
    const std::size_t channels = static_cast<std::size_t>(std::max(m_config.GetTotalChannels(), 0));
    if (m_received.size() != boards) {
        m_received.assign(boards, false);
        m_raw.assign(boards * kBoardBytes / 4, 0.0f);
        m_direct.assign(std::max(boards * kBoardBytes / 4, channels * kChannelSamples), 0.0f);
    }
    if (static_cast<std::size_t>(unit) >= boards)
        return;
    const bool mapped = m_config.m_bEnableChannelMapping;
    std::vector<float>& into = mapped ? m_raw : m_direct;
    ByteReader(transfer.payload).ReadArray(std::span(into).subspan(unit * kBoardBytes / 4, kBoardBytes / 4));
    m_received[unit] = true;
    if (std::ranges::find(m_received, false) != m_received.end())
        return;

    if (mapped)
        for (std::size_t position = 0; position < channels; ++position) {
            const int source = m_config.GetBoardChannelAtPosition(static_cast<int>(position) + 1);
            if (source >= 1 && static_cast<std::size_t>(source) * kChannelSamples <= m_raw.size())
                std::memcpy(&m_direct[position * kChannelSamples], &m_raw[(source - 1) * kChannelSamples],
                            kChannelSamples * sizeof(float));
        }
    const std::span<const float> block = std::span(m_direct).first(channels * kChannelSamples);
    const NoiseMonitorState state = m_noise.State();
    if (m_actions.checkSelfTrigger && state != NoiseMonitorState::Triggered && state != NoiseMonitorState::Acquiring)
        m_actions.checkSelfTrigger(block);

    if (const std::int64_t blocks = m_noise.StoreBlock(block); blocks > 0 && m_actions.blockReady)
        m_actions.blockReady(blocks);
    std::fill(m_received.begin(), m_received.end(), false);
}
