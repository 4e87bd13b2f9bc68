#pragma once

// Where the controller keeps things. All paths are stored paths (platform/drives.h), without a trailing backslash.

#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kDiagnosticFolder = "Diagnostic";
inline constexpr std::string_view kSurveyParametersFolder = "Survey Parameters";
// The setting that moves the parameters-and-settings folder.
inline constexpr std::string_view kParamsPathName = "ParamsPath";

// Chooses and creates the parameters-and-settings folder; false when it cannot be created. Until then the functions
// below take the default, "C:\HalvornSurveysAndSettings\QV".
[[nodiscard]] bool AssignLogDrive();

std::string GetParamsFolder();
std::string GetTempComFolder();
std::string GetDataNotSavedFolder();
// Moves the not-saved folder to a sub-folder of its usual place, such as one named after the day.
void SetDataNotSavedSubFolder(std::string_view name);
std::string GetProgramFolder();

// The extension brings its own dot.
std::string MakeFolderFilePath(std::string_view folder, std::string_view name, std::string_view extension = {});
std::string MakeParamsFilePath(std::string_view name);
std::string MakeProgramFilePath(std::string_view name);

// The parameter file of the most recent survey.
std::optional<std::string> GetRecentSurveyPath();
bool StoreRecentSurvey(std::string_view fileName);
