#include "geometry/spread/model/threshold_scale.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr double kFloatMax = std::numeric_limits<float>::max();

int ToY(double y)
{
    return static_cast<int>(std::clamp(y, INT_MIN / 2.0, INT_MAX / 2.0));
}

} // namespace

int ThresholdScale::ValueToY(double value) const
{
    if (max <= -kFloatMax)
        return Bottom();
    if (min >= kFloatMax || value >= kFloatMax)
        return top;
    if (value <= -kFloatMax || std::isnan(value))
        return Bottom();
    if (min == max)
        return top;
    const double y = Bottom() - height * std::abs(value - min) / std::abs(max - min);
    return std::isfinite(y) ? ToY(y) : Bottom();
}

double ThresholdScale::YToValue(int y) const
{
    const double w = min == max || height <= 0 ? min : min + std::abs(max - min) * (Bottom() - y) / height;
    return std::pow(10.0, w);
}

int ThresholdScale::PercentToY(double percent) const
{
    if (!(percent > 0))
        return Bottom();
    if (percent >= 100)
        return top;
    return ToY(Bottom() - percent * height / 100);
}

bool ThresholdScale::HasDecades() const
{
    const auto inInt = [](double v) { return std::isfinite(v) && v > INT_MIN + 2.0 && v < INT_MAX - 2.0; };
    return inInt(min) && inInt(max) && min <= max;
}

std::optional<DecadeSteps> ComputeDecades(const ThresholdScale& scale, int labelHeight)
{
    if (!scale.HasDecades() || scale.height < 2)
        return std::nullopt;
    DecadeSteps d;
    d.first = scale.min >= 0 ? static_cast<int>(scale.min) + 1 : static_cast<int>(scale.min);
    d.last = static_cast<int>(scale.max);
    const int labels = scale.height / (labelHeight + 3);
    if (labels <= 0)
        return std::nullopt;
    d.step = static_cast<int>((std::abs(static_cast<long long>(d.last) - d.first) + 1) / labels + 1);
    return d;
}

std::optional<float> DraggedUserOffset(double oldMv, double newMv, float percent)
{
    const auto usable = [](double mv) { return std::isfinite(mv) && mv > 0; };
    if (!usable(oldMv) || !usable(newMv))
        return std::nullopt;
    const double w = (newMv - oldMv) * 100 / oldMv;
    const double offset = percent + w + percent * w / 100;
    if (!std::isfinite(offset) || std::abs(offset) > kFloatMax)
        return std::nullopt;
    return static_cast<float>(offset);
}
