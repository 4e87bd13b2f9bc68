#pragma once

#include <cstdint>
#include <initializer_list>

namespace sim {

// A small generator that gives the same numbers everywhere. What is seeded by its own keys does not depend on what
// else has happened, so a trace is the same whatever the network did.
class Random {
public:
    Random(std::initializer_list<std::int64_t> keys)
    {
        for (const std::int64_t key : keys)
            m_state = Next() ^ static_cast<std::uint64_t>(key);
    }

    std::uint64_t Next()
    {
        std::uint64_t bits = m_state += 0x9E3779B97F4A7C15;
        bits = (bits ^ bits >> 30) * 0xBF58476D1CE4E5B9;
        bits = (bits ^ bits >> 27) * 0x94D049BB133111EB;
        return bits ^ bits >> 31;
    }

    // From 0 up to 1.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
    bool Chance(double probability) { return probability > 0 && Uniform() < probability; }

    // Bell-shaped, with mean 0 and deviation 1: the sum of four uniform numbers.
    float Normal()
    {
        const std::uint64_t bits = Next();
        const auto sum =
            static_cast<int>((bits & 0xFFFF) + (bits >> 16 & 0xFFFF) + (bits >> 32 & 0xFFFF) + (bits >> 48));
        return static_cast<float>(sum - 2 * 0xFFFF) / 37837.2f;
    }

private:
    std::uint64_t m_state = 0;
};

} // namespace sim
