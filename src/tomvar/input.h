#pragma once

#include "tomvar/survey.h"

#include <filesystem>
#include <string_view>

// Reads the text of tomvarinput and the pick, source and receiver files that it names. Throws a Refusal at the first
// thing that is wrong.
SurveyInput ReadInput(std::string_view controlText, const std::filesystem::path& folder);
