// A record's velocity function and its normal-moveout correction.

#include "numeric/moveout.h"
#include "core/operator/messages.h"
#include "model/record/seis_data.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNegligible = 2.5e-7;
constexpr double kNearOffsetSquared = 0.05;

// Linear between the points, and 0 beyond the last.
double TopMuteSec(const TopMuteFunction& mute, int trace)
{
    for (std::size_t point = 1; point < mute.size(); ++point) {
        const TopMutePoint from = mute[point - 1];
        const TopMutePoint to = mute[point];
        if (to.ChannelNdx < trace)
            continue;
        if (to.ChannelNdx == from.ChannelNdx)
            break;
        const double along = (1.0 * trace - from.ChannelNdx) / (1.0 * to.ChannelNdx - from.ChannelNdx);
        return std::lerp(1.0 * from.TimeMs, 1.0 * to.TimeMs, along) / 1000;
    }
    return 0;
}

} // namespace

bool CSeisData::InterpolateVelocityFunction(std::vector<float>& velocities) const
{
    const auto end = std::ranges::find_if(m_VelocityFunction, [](VelocityPoint p) { return !(p.Velocity > 0); });
    const std::span points(m_VelocityFunction.begin(), end);
    if (points.empty()) {
        PostMessageBox("Invalid velocity function - select VELOCITY ANALYSIS to edit");
        return false;
    }

    // A function that uses all its points has its last segment extended; a shorter one keeps its last velocity.
    const std::size_t lastStart = std::min<std::size_t>(points.size() - 1, kVelocityPoints - 2);
    velocities.resize(std::max(m_nSamples, 0));
    std::size_t start = 0;
    for (std::size_t sample = 0; sample < velocities.size(); ++sample) {
        const double time = static_cast<double>(sample) * m_nSampleIntervalNs / 1e9;
        while (start < lastStart && time > points[start + 1].VelocityTime)
            ++start;
        const VelocityPoint from = points[start];
        const VelocityPoint to = points[std::min(start + 1, points.size() - 1)];
        const double elapsed = time - from.VelocityTime;
        const double length = to.VelocityTime - from.VelocityTime;
        const bool constant = elapsed < kNegligible || length <= 0;
        velocities[sample] =
            constant ? from.Velocity : std::lerp(from.Velocity, to.Velocity, static_cast<float>(elapsed / length));
    }
    return true;
}

std::optional<MoveoutTrace> CSeisData::MoveoutOf(int trace, const NmoSettings& settings) const
{
    const double offset = (m_ChannelNumbers[trace] - 1.0) * m_fBaseInterval + settings.shotToReceiverOffset;
    if (offset * offset <= kNegligible || m_nSampleIntervalNs <= 0)
        return std::nullopt;
    const double sign = offset * offset >= kNearOffsetSquared ? 1 : -1;
    MoveoutTrace geometry;
    geometry.offsetSquared = sign * offset * offset;
    geometry.signedOffset = sign * offset;
    geometry.interval = m_nSampleIntervalNs / 1e9;
    geometry.delay = m_nDelayMs / 1e3;
    geometry.taper = settings.taperMs / 1000.0;
    geometry.taperSamples = std::trunc(settings.taperMs * 1e6 / m_nSampleIntervalNs);
    geometry.topMute = TopMuteSec(m_TopMuteFunction, trace);
    geometry.stretchMutePercent = settings.stretchMutePercent;
    return geometry;
}

void CSeisData::ApplyNmoCorrection(std::span<const float> velocities, int trace, std::span<float> output,
                                   const NmoSettings& settings) const
{
    const std::span<const float> input = GetTraceData(trace);
    output = output.first(std::min(output.size(), input.size()));
    if (const std::optional<MoveoutTrace> geometry = MoveoutOf(trace, settings))
        MoveOut(input, velocities, *geometry, output);
    else
        std::copy_n(input.begin(), output.size(), output.begin());
}
