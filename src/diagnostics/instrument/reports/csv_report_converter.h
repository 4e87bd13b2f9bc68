#pragma once

// Turns the tagged lines of a temporary long report into the rows of its CSV report. Every row begins with the
// report's header fields (survey, two sub-headings, date, time, series, test name), so that the rows of many tests
// can be gathered in one table and sorted. One converter serves one report, fed its lines in order.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CCsvReportConverter {
public:
    CCsvReportConverter();

    // A line without its line end that begins with "#" or "~". Gives the rows it makes, joined by CR LF and without a
    // final one; nothing when it only sets a header field or has no rows.
    std::optional<std::string> ConvertLine(std::string_view line);

private:
    struct Definition {
        std::string keyword;
        std::vector<std::string> labels;
    };

    void AddDefinition(std::string_view entry);
    const Definition* FindDefinition(std::string_view keyword) const;
    std::string RowPrefix() const;
    std::optional<std::string> ConvertParametersLine(std::string_view line, const std::string& prefix) const;
    std::optional<std::string> ConvertMeasurementLine(std::string_view line, std::string row, int plainColumns) const;

    std::vector<Definition> m_definitions;
    std::map<std::string, std::string, std::less<>> m_fields; // by tag
};
