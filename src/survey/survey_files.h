#pragma once

// The names of a survey's files, as stored paths. Line 7 of survey X is logged in X.0007.log; all its lines share
// X.prm.

#include <string>
#include <string_view>

std::string SurveyFolder();
std::string SurveyLogPath(std::string_view surveyName, int lineNumber);
std::string LogPathForLine(std::string_view logPath, int lineNumber);
std::string ParameterPathOfLog(std::string_view logPath);
// 0 for a name without one.
int LineNumberOfLog(std::string_view logPath);
std::string DefaultParameterPath();

// False for a name that could lead out of the survey folder, or that a file cannot have.
bool IsPlainSurveyName(std::string_view name);
