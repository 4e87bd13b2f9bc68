#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Reads one acquisition filter of a script's ACQ_PARMS line: "FILTER_OUT" or "LOW_CUT_FILTER_10 24", a word of the
// catalogue's kinds whose next character a script writes as an underscore, as its words cannot hold a blank. Gives the
// index of the first catalogue name that the text begins with as a whole word, and moves the cursor past it and the
// blanks and tabs after it. Nothing, with the cursor unmoved, when no name fits.
std::optional<int> ParseFilterName(std::string_view& cursor, std::span<const std::string> catalogueNames);
