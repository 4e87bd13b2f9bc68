#include "survey/survey_files.h"

#include "core/files/folders.h"
#include "platform/file.h"

#include <fmt/printf.h>

namespace {

constexpr std::string_view kLogExtension = ".log";
constexpr std::size_t kLineDigits = 4;

// Where the line number of "X.0007.log" begins, when there is one.
std::optional<std::size_t> LineNumberStart(std::string_view logPath)
{
    if (!logPath.ends_with(kLogExtension))
        return std::nullopt;
    const std::size_t end = logPath.size() - kLogExtension.size();
    if (end < kLineDigits + 1 || logPath[end - kLineDigits - 1] != '.')
        return std::nullopt;
    return end - kLineDigits;
}

} // namespace

std::string SurveyFolder()
{
    return MakeParamsFilePath(kSurveyParametersFolder);
}

std::string SurveyLogPath(std::string_view surveyName, int lineNumber)
{
    return MakeFolderFilePath(SurveyFolder(), fmt::sprintf("%s.%.4d", std::string(surveyName), lineNumber),
                              kLogExtension);
}

std::string LogPathForLine(std::string_view logPath, int lineNumber)
{
    const auto start = LineNumberStart(logPath);
    const std::string_view stem =
        start ? logPath.substr(0, *start - 1) : logPath.substr(0, logPath.size() - kLogExtension.size());
    return fmt::sprintf("%s.%.4d%s", std::string(stem), lineNumber, std::string(kLogExtension));
}

std::string ParameterPathOfLog(std::string_view logPath)
{
    const auto start = LineNumberStart(logPath);
    if (start)
        return std::string(logPath.substr(0, *start - 1)) + ".prm";
    if (logPath.ends_with(kLogExtension))
        return std::string(logPath.substr(0, logPath.size() - kLogExtension.size())) + ".prm";
    return std::string(logPath) + ".prm";
}

int LineNumberOfLog(std::string_view logPath)
{
    const auto start = LineNumberStart(logPath);
    if (!start)
        return 0;
    int number = 0;
    for (const char digit : logPath.substr(*start, kLineDigits)) {
        if (digit < '0' || digit > '9')
            return number;
        number = number * 10 + (digit - '0');
    }
    return number;
}

std::string DefaultParameterPath()
{
    return MakeParamsFilePath("default_QV.prm");
}

bool IsPlainSurveyName(std::string_view name)
{
    return !name.empty() && IsPlainFileName(name);
}
