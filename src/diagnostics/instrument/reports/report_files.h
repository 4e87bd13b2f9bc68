#pragma once

// The files that a finished analysis leaves in TestResults: the readable long report and the CSV report, both made
// from the temporary long report, and the index of every CSV report, newest first.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kReportIndexName = "Test_File_Names.Index.csv";

struct SubHeading {
    std::string label;
    std::string value;
};
using SubHeadings = std::array<SubHeading, 2>;

// The first two lines with a colon of the survey template ("Client: Halvorn"), split there, trimmed and without
// commas. Missing ones are empty.
SubHeadings ReadSubHeadings(const std::filesystem::path& templateFile);

// "Line7.log" tested on 14 Dec 2014 at 21:47:05 gives "Line7.test.14_Dec_14.21_47_05.csv", from the suffixes
// ".14_Dec_14" and ".21_47_05".
std::string CsvReportName(std::string_view logFileName, std::string_view dateSuffix, std::string_view timeSuffix);

// The file names of the CSV reports that an index names, newest first; none when there is no index.
std::vector<std::string> IndexedReportNames(const std::filesystem::path& index);

struct ReportFileNames {
    std::filesystem::path temporary;  // the tagged report that the analysis wrote
    std::filesystem::path longReport; // LONG.RPT or LONGLN.RPT
    std::filesystem::path csv;
    std::string csvStoredPath; // as the index names it
    std::filesystem::path index;
};

struct ReportFileHooks {
    std::function<void(std::string_view text)> box;     // for the operator
    std::function<void(std::string_view text)> logLine; // for the survey log
};

// LONG.RPT gets the untagged lines and the channel rows, the CSV report a row for each tagged line. The temporary
// report is deleted once LONG.RPT holds it; when LONG.RPT cannot be made it stays, and the log names it.
void WriteReportFiles(const ReportFileNames& names, const SubHeadings& subHeadings, const ReportFileHooks& hooks);
