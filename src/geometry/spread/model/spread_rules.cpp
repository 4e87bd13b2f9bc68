#include "geometry/spread/model/spread_rules.h"

#include <cmath>
#include <fmt/printf.h>

namespace {

// Marks the data channels that follow an inactive one, walking from the first to the last channel of `order`.
template <class Order>
void MarkRunEnds(std::span<const ChannelMode> modes, Order order, std::vector<bool>& marks)
{
    bool afterInactive = false;
    for (const std::size_t i : order) {
        if (modes[i] == ChannelMode::Data) {
            if (afterInactive)
                marks[i] = true;
            afterInactive = false;
        } else if (modes[i] == ChannelMode::Inactive) {
            afterInactive = true;
        }
    }
}

int Step(int type, int last)
{
    return type >= 0 && type < last ? type + 1 : 0;
}

} // namespace

std::vector<bool> ComputeChannelLabelMarks(std::span<const ChannelMode> modes)
{
    std::vector<bool> marks(modes.size(), false);
    if (modes.empty())
        return marks;
    marks.front() = marks.back() = true;
    std::vector<std::size_t> forward(modes.size());
    for (std::size_t i = 0; i < modes.size(); ++i)
        forward[i] = i;
    MarkRunEnds(modes, forward, marks);
    MarkRunEnds(modes, std::vector<std::size_t>(forward.rbegin(), forward.rend()), marks);
    return marks;
}

BatteryCharge ChargeOf(float volts)
{
    if (!(volts >= 9.1f))
        return BatteryCharge::Low;
    return volts < 10.5f ? BatteryCharge::Fair : BatteryCharge::Good;
}

int NextFlagType(int type)
{
    return Step(type, 12);
}

int NextShotType(int type)
{
    return Step(type, 5);
}

int NextPCType(int type)
{
    return Step(type, 1);
}

int NextTaperGainType(int type)
{
    return Step(type, 1);
}

bool LabelSpacing::Admit(int left, int right, bool forced)
{
    const bool overlaps =
        m_drawn && ((left > m_left + 2 && left < m_right - 2) || (right >= m_left - 2 && right <= m_right + 2));
    if (overlaps && !forced)
        return false;
    m_drawn = true;
    m_left = left;
    m_right = right;
    return true;
}

std::string RulerLabel(double position, int decimals)
{
    // "%.1f" gives -0.0 for a tiny negative, which the view's arithmetic leaves where the spread starts at zero.
    const double scale = std::pow(10.0, decimals);
    if (std::round(position * scale) == 0)
        position = 0;
    return fmt::sprintf("%.*f", decimals, position);
}
