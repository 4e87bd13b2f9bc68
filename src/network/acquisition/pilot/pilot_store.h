#pragma once

#include <array>
#include <mutex>
#include <vector>

// The pilot that the boards send after a trigger, and the pilot that goes back to them: one sweep, or up to four
// wacker channels that are summed.
struct PilotStore {
    static constexpr int kSamples = 65536;
    static constexpr int kWackers = 4;

    PilotStore() : pilot(kSamples)
    {
        for (auto& wacker : wackers)
            wacker.assign(kSamples, 0.0f);
    }

    std::mutex lock; // over the wacker counts and the sample count while wackers arrive
    std::vector<float> pilot;
    int samples = 0;
    std::array<std::vector<float>, kWackers> wackers;
    std::array<int, kWackers> wackerSamples{};
};
