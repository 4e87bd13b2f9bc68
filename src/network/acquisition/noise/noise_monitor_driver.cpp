#include "network/acquisition/noise/noise_monitor_driver.h"

#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "network/acquisition/shot_port/shot_state.h"
#include "platform/process.h"

#include <algorithm>

namespace {

constexpr auto kQuietTimeout = 4000ms;

int AtLeastOne(int value)
{
    return std::max(value, 1);
}

int UnitsOnLongestLine(const CInitInfo& config)
{
    return config.GetMaxBoardsPerLine();
}

} // namespace

std::chrono::milliseconds BaseTimeout(const CInitInfo* config, const LiveParams* params)
{
    if (!config || !params)
        return kQuietTimeout;
    const ParamsSnapshot snapshot = params->Snapshot();
    const CParams& p = *snapshot;
    const NetworkTuningParams& tuning = config->m_Tuning;
    const int download = AtLeastOne(tuning.m_nNetworkSpeedInKbPerSec);
    const int upload = AtLeastOne(tuning.m_nUploadNetworkSpeedInKbPerSec);
    const int routing = tuning.m_nRoutingDelayInMSec;
    const int longest = UnitsOnLongestLine(*config);

    int t = p.m_nRecordLen * longest * 32 / download + routing * longest + 4000;
    if (p.m_nClateMode == StackMode::BeforeCorrelation || p.m_nClateMode == StackMode::AfterCorrelation) {
        t += routing * longest;
        int wackers = 1;
        if (p.m_iAcqCorrelationType == CorrelationType::RandomSource)
            wackers = static_cast<int>(std::ranges::count_if(p.m_SpikeC.m_SpikeParam, &CSpikeParam::IsUsed));
        t += wackers * p.m_nPilotLen * 4 / download;
        t += tuning.m_nLineDelayInMSec * config->m_nNumQuarvelLines + routing * config->m_nNumQuarvels +
             p.m_nPilotLen * 4 / upload;
    }
    return std::chrono::milliseconds(2 * t);
}

std::chrono::milliseconds PendingTimeout(const CInitInfo* config, const LiveParams* params)
{
    const auto base = BaseTimeout(config, params);
    if (!params)
        return base;
    return base + std::chrono::milliseconds(static_cast<int>(params->Snapshot()->GetAcqLengthSec() * 1000));
}

NoiseMonitorDriver::NoiseMonitorDriver(const CInitInfo& config, LiveParams& params, ShotState& shot)
    : m_config(config), m_params(params), m_shot(shot)
{}

bool NoiseMonitorDriver::CreateRing()
{
    const int channels = std::max(m_config.GetTotalChannels(), 0);
    const std::lock_guard lock(m_ringLock);
    m_blockSize = channels * kBlockSamples;
    m_blocks = 0;
    try {
        m_ring.assign(static_cast<std::size_t>(m_blockSize) * kRingBlocks, 0.0f);
    } catch (const std::bad_alloc&) {
        ShowMessageBox("Cannot create raw noise array");
        return false;
    }
    return true;
}

std::int64_t NoiseMonitorDriver::StoreBlock(std::span<const float> block)
{
    const std::lock_guard lock(m_ringLock);
    if (m_ring.empty() || block.size() != static_cast<std::size_t>(m_blockSize))
        return 0;
    const auto position = static_cast<std::size_t>(m_blocks % kRingBlocks) * block.size();
    std::ranges::copy(block, m_ring.begin() + static_cast<std::ptrdiff_t>(position));
    return ++m_blocks;
}

bool NoiseMonitorDriver::CopyBlock(std::int64_t block, std::span<float> into) const
{
    const std::lock_guard lock(m_ringLock);
    if (block < 0 || block >= m_blocks || block < m_blocks - kRingBlocks ||
        into.size() != static_cast<std::size_t>(m_blockSize))
        return false;
    const auto position = static_cast<std::size_t>(block % kRingBlocks) * into.size();
    std::copy_n(m_ring.begin() + static_cast<std::ptrdiff_t>(position), into.size(), into.begin());
    return true;
}

std::int64_t NoiseMonitorDriver::BlocksStored() const
{
    const std::lock_guard lock(m_ringLock);
    return m_blocks;
}

void NoiseMonitorDriver::SetState(NoiseMonitorState state)
{
    const std::lock_guard lock(m_lock);
    m_previous = std::exchange(m_state, state);
}

bool NoiseMonitorDriver::ChangeState(NoiseMonitorState from, NoiseMonitorState to)
{
    const std::lock_guard lock(m_lock);
    if (m_state != from)
        return false;
    m_previous = std::exchange(m_state, to);
    return true;
}

NoiseMonitorState NoiseMonitorDriver::State() const
{
    const std::lock_guard lock(m_lock);
    return m_state;
}

NoiseMonitorState NoiseMonitorDriver::PreviousState() const
{
    const std::lock_guard lock(m_lock);
    return m_previous;
}

bool NoiseMonitorDriver::StartWorker()
{
    try {
        m_worker = std::jthread([this](std::stop_token stop) { Watch(stop); });
    } catch (const std::system_error&) {
        ShowMessageBox("Cannot create new noise data worker.", BoxIcon::Warning);
        return false;
    }
    return true;
}

void NoiseMonitorDriver::Watch(std::stop_token stop)
{
    SetUpThread("noise monitor", ThreadPriority::Normal);
    Clock::duration timeout = PendingTimeout(&m_config, &m_params);
    while (!stop.stop_requested()) {
        const auto woken = WaitForAny({&m_shot.triggerDetected, &m_shot.transferStarted, &m_shot.noiseIsReady,
                                       &m_shot.readyForTriggerSignal, &m_shot.resuming},
                                      timeout, stop);
        if (stop.stop_requested())
            break;
        if (woken == 0u) {
            timeout = PendingTimeout(&m_config, &m_params);
        } else if (woken == 1u) {
            timeout = BaseTimeout(&m_config, &m_params);
        } else if (woken) {
            timeout = kQuietTimeout;
        } else {
            timeout = kQuietTimeout;
            if (m_armedJustNow.exchange(false))
                continue;
            const std::lock_guard lock(m_lock);
            if (m_state == NoiseMonitorState::Triggered || m_state == NoiseMonitorState::Acquiring)
                m_previous = std::exchange(m_state, NoiseMonitorState::Idle);
        }
    }
}
