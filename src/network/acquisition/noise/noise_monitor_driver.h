#pragma once

#include "network/acquisition/noise/noise_monitor_state.h"
#include "platform/event.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class CInitInfo;
class LiveParams;
class ShotState;

// How long the acquisition may stay quiet before the shot under way is given up. All in whole milliseconds, as the
// boards reckon it.
std::chrono::milliseconds BaseTimeout(const CInitInfo* config, const LiveParams* params);
// The base time-out and the record's length.
std::chrono::milliseconds PendingTimeout(const CInitInfo* config, const LiveParams* params);

// The ring of noise samples that the boards stream between shots, and the acquiring state that a worker returns to
// idle when the acquisition has been quiet for long enough.
class NoiseMonitorDriver {
public:
    static constexpr int kBlockSamples = 40;
    static constexpr int kRingBlocks = 800;

    NoiseMonitorDriver(const CInitInfo& config, LiveParams& params, ShotState& shot);
    ~NoiseMonitorDriver() { StopWorker(); }

    // Every channel of the system; the ring starts as zeros.
    [[nodiscard]] bool CreateRing();
    int BlockSize() const { return m_blockSize; }
    int RingSize() const { return static_cast<int>(m_ring.size()); }

    // The receiver stores each complete block, every channel's 40 samples one after the other, and gets the count of
    // blocks so far; 0 when the block does not fit the ring. Block n of the count lies at n modulo kRingBlocks.
    std::int64_t StoreBlock(std::span<const float> block);
    // The display copies a block out under the same lock, so it never reads one half written. False when the block has
    // not come yet or has been written over since.
    [[nodiscard]] bool CopyBlock(std::int64_t block, std::span<float> into) const;
    std::int64_t BlocksStored() const;

    void SetState(NoiseMonitorState state);
    // Only from that state; false when the state was another.
    bool ChangeState(NoiseMonitorState from, NoiseMonitorState to);
    NoiseMonitorState State() const;
    NoiseMonitorState PreviousState() const;
    // Spares the state one time-out, just after arming.
    void SetArmedJustNow() { m_armedJustNow = true; }

    [[nodiscard]] bool StartWorker();
    void StopWorker() { m_worker = {}; }

private:
    void Watch(std::stop_token stop);

    const CInitInfo& m_config;
    LiveParams& m_params;
    ShotState& m_shot;
    int m_blockSize = 0;
    mutable std::mutex m_ringLock;
    std::vector<float> m_ring;
    std::int64_t m_blocks = 0;
    mutable std::mutex m_lock;
    NoiseMonitorState m_state = NoiseMonitorState::Idle;
    NoiseMonitorState m_previous = NoiseMonitorState::Idle;
    std::atomic<bool> m_armedJustNow = false;
    std::jthread m_worker;
};
