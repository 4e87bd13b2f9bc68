#pragma once

#include "platform/capture/network_cards.h"

// 00.1A.2B.3C.4D.5E
std::string FormatAddress(const MacAddress& address, char separator = '.');
// "10 MBPS", or "Unknown".
std::string FormatLinkSpeed(std::optional<int> kbitPerSecond);
const char* MediumName(CardMedium medium);
