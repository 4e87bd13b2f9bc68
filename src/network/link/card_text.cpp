#include "network/link/card_text.h"

#include <fmt/printf.h>

std::string FormatLinkSpeed(std::optional<int> kbitPerSecond)
{
    if (!kbitPerSecond)
        return "Unknown";
    if (*kbitPerSecond >= 1'000'000)
        return fmt::sprintf("%d GBPS", *kbitPerSecond / 1'000'000);
    if (*kbitPerSecond >= 1000)
        return fmt::sprintf("%d MBPS", *kbitPerSecond / 1000);
    return fmt::sprintf("%d BPS", *kbitPerSecond);
}

const char* MediumName(CardMedium medium)
{
    constexpr std::array kNames{"802.3", "802.5", "Fddi", "Wan", "LocalTalk", "Dix", "Arcnet (Raw)", "Unknown"};
    return kNames.at(static_cast<std::size_t>(medium));
}
