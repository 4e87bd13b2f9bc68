#pragma once

#include "platform/capture/network_cards.h"

// "10 MBPS", or "Unknown".
std::string FormatLinkSpeed(std::optional<int> kbitPerSecond);
const char* MediumName(CardMedium medium);
