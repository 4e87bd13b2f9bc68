#include "pelmor/pelmor_util.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

int Saturate(double value)
{
    constexpr double kLimit = 1 << 24;
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

QString StandardText(double value)
{
    // Adding zero turns -0 into 0.
    std::string text = fmt::format("{}", value + 0.0);
    if (text.find_first_not_of("-0123456789") == text.npos)
        text += ".0";
    return QString::fromStdString(text);
}

double RoundToPlaces(double value, int places)
{
    const double scale = std::pow(10.0, places);
    return std::isfinite(value * scale) ? std::nearbyint(value * scale) / scale : value;
}

QString PU_DToS(double value, int places)
{
    return StandardText(RoundToPlaces(value, places));
}

QString InfoLine(const char* nameAndVersion)
{
    return QString(nameAndVersion) + ", Halvorn support";
}
