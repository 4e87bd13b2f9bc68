#pragma once

#include "network/protocol/vq_packet.h"

#include <functional>
#include <mutex>
#include <span>
#include <vector>

class CInitInfo;
class LayerLog;
class NoiseMonitorDriver;

// Puts the boards' noise packets together, one block of every channel at a time: when every data board has sent its
// part, the block feeds the self trigger and goes into the noise monitor's ring. One thread for each line calls it.
class NoiseDataPort {
public:
    struct Actions {
        // A complete block of every channel, in the order of the record. Called under the noise lock.
        std::function<void(std::span<const float> block)> checkSelfTrigger;
        // The count of blocks so far, after the block went into the ring.
        std::function<void(std::int64_t blocks)> blockReady;
        // The first packet: what the self trigger has seen so far is stale.
        std::function<void()> restartSelfTrigger;
    };

    static constexpr std::size_t kBoardBytes = 8 * 40 * 4; // eight channels of one block

    NoiseDataPort(const CInitInfo& config, NoiseMonitorDriver& noise, const LayerLog& log, Actions actions);

    void OnPacket(const BoardPacket& packet);

private:
    const CInitInfo& m_config;
    NoiseMonitorDriver& m_noise;
    const LayerLog& m_log;
    Actions m_actions;

    std::mutex m_lock;
    bool m_first = true;
    std::vector<bool> m_received; // for each data board
    std::vector<float> m_raw;     // by board channel, while channel mapping is on
    std::vector<float> m_direct;  // by place in the record
};
