#pragma once

#include "network/boards/management_commands.h"

// The card on which a line was found.
struct LineCard {
    std::string description;
    std::string summary; // with its address
};

// Tries every network card, in the order of the list; each on which boards answer becomes the next line and keeps
// its socket open. Nothing when the operator cancelled.
std::optional<std::vector<LineCard>> FindLinesOnAllNetworkCards(LineNetwork& network, InitCommands& init);
