#pragma once

#include <array>
#include <cstdint>

struct VelocityPoint {
    float VelocityTime = 0.0f; // seconds
    float Velocity = -1.0f;    // the function ends at the first velocity of 0 or less

    bool operator==(const VelocityPoint&) const = default;
};

struct TopMutePoint {
    std::int32_t ChannelNdx = 0;
    std::int32_t TimeMs = 0;

    bool operator==(const TopMutePoint&) const = default;
};

inline constexpr int kVelocityPoints = 10;
using VelocityFunction = std::array<VelocityPoint, kVelocityPoints>;
using TopMuteFunction = std::array<TopMutePoint, kVelocityPoints>;

// What the moveout correction needs to know of the survey.
struct NmoSettings {
    float shotToReceiverOffset = 0.0f;
    int taperMs = 5;
    int stretchMutePercent = 0;
};
