// The advanced self trigger on every channel of the largest system, one noise block at a time, against copying the
// block. It must keep up with the noise at the highest sample rate with room to spare: "budget" is the share of a
// block's duration that one block takes, and is to stay below 0.25.

#include "bench/support/yardstick.h"
#include "devices/serial/serial_ports.h"
#include "devices/triggers/self_trigger.h"
#include "model/config/init_info.h"
#include "model/params/params.h"

#include <cstring>
#include <numeric>
#include <random>

namespace {

constexpr int kChannels = 1056;
constexpr int kBlocksPerRun = 2000;
constexpr double kHighestRate = 48000;

} // namespace

COMPARISON(AdvancedSelfTrigger1056Channels)
{
    CParams params;
    params.m_triggerMode = TriggerMode::AdvancedSelf;
    params.m_iSelfTriggerWindow1 = 256;
    params.m_iSelfTriggerWindow2 = 20;
    params.m_fSelfTriggerRatio = 1e9; // never fires
    params.m_SelfTriggerChanls.resize(kChannels);
    std::iota(params.m_SelfTriggerChanls.begin(), params.m_SelfTriggerChanls.end(), 1);
    params.m_NumSelfTriggerChanls = kChannels;

    std::vector<float> block(kChannels * kSelfTriggerBlockSamples);
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 1e4);
    std::generate(block.begin(), block.end(), [&] { return noise(random); });
    std::vector<float> copy(block.size());

    CInitInfo config;
    const SerialPorts ports(config);
    CAdvancedSelfTrigger trigger(ports);
    const SelfTriggerInput input{block, params, true, [] { return true; }};
    const double ours = BestSeconds([&] {
        for (int run = 0; run < kBlocksPerRun; ++run)
            if (trigger.Check(input))
                state.SkipWithError("the trigger fired on steady noise");
    });
    const double copying = BestSeconds([&] {
        for (int run = 0; run < kBlocksPerRun; ++run) {
            std::memcpy(copy.data(), block.data(), block.size() * sizeof(float));
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }
    });
    ReportRatio(state, "memcpy", ours, copying);
    const double blockSeconds = kSelfTriggerBlockSamples / kHighestRate;
    state.counters["budget"] = ours / kBlocksPerRun / blockSeconds;
}
