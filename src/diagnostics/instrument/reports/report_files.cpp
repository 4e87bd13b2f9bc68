#include "diagnostics/instrument/reports/report_files.h"

#include "core/logging/line_writer.h"
#include "diagnostics/instrument/reports/csv_report_converter.h"
#include "platform/file.h"
#include "platform/text.h"

#include <optional>
#include <system_error>

namespace {

std::vector<std::string_view> LinesOf(std::string_view text)
{
    std::vector<std::string_view> lines = Split(text, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string WithoutCommas(std::string_view text)
{
    std::string result(Trim(text, " \t\r"));
    std::erase(result, ',');
    return result;
}

} // namespace

SubHeadings ReadSubHeadings(const std::filesystem::path& templateFile)
{
    SubHeadings headings;
    const auto text = ReadTextFile(templateFile);
    if (!text)
        return headings;
    std::size_t used = 0;
    for (std::string_view line : LinesOf(*text)) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        headings[used] = {WithoutCommas(line.substr(0, colon)), WithoutCommas(line.substr(colon + 1))};
        if (++used == headings.size())
            break;
    }
    return headings;
}

std::string CsvReportName(std::string_view logFileName, std::string_view dateSuffix, std::string_view timeSuffix)
{
    std::string name(logFileName);
    auto extension = name.rfind(".log");
    if (extension == std::string::npos)
        extension = name.rfind(".LOG");
    if (extension != std::string::npos)
        name.replace(extension, 4, ".test");
    return name + std::string(dateSuffix) + std::string(timeSuffix) + ".csv";
}

std::vector<std::string> IndexedReportNames(const std::filesystem::path& index)
{
    std::vector<std::string> names;
    const std::string text = ReadTextFile(index).value_or("");
    for (std::string_view line : LinesOf(text))
        if (const std::string_view stored = Trim(line, " \t\r"); !stored.empty())
            names.emplace_back(stored.substr(stored.find_last_of("\\/") + 1));
    return names;
}

void WriteReportFiles(const ReportFileNames& names, const SubHeadings& subHeadings, const ReportFileHooks& hooks)
{
    const auto temporary = ReadTextFile(names.temporary);
    if (!temporary)
        return;
    // Each file takes its name afresh, and never writes through a link under it into a record or another file.
    File longReport = CreateAfresh(names.longReport);
    if (!longReport) {
        hooks.logLine(fmt::sprintf("*** CANNOT CREATE %s: THE FULL REPORT IS KEPT IN %s\n", names.longReport.string(),
                                   names.temporary.string()));
        return;
    }

    File csv = CreateAfresh(names.csv);
    CCsvReportConverter converter;
    converter.ConvertLine("#sub1 " + subHeadings[0].value);
    converter.ConvertLine("#sub2 " + subHeadings[1].value);
    if (csv) {
        std::string heading = fmt::sprintf("Survey Name,%s,%s,Date,Time,SERIES,Record type,Data Type",
                                           subHeadings[0].label, subHeadings[1].label);
        for (int column = 1; column <= 20; ++column)
            heading += fmt::sprintf(",Data%d", column);
        csv.Write(heading + "\r\n");
    } else {
        hooks.box("CAN NOT WRITE CVS REPORT. MAKE SURE CVS FILE IN NOT OPENED");
    }

    std::string readable;
    for (std::string_view line : LinesOf(*temporary)) {
        const std::string_view text = TrimRight(line, "\r");
        if (text.starts_with('#') || text.starts_with('~')) {
            if (const auto row = converter.ConvertLine(text); row && csv)
                csv.Write(*row + "\r\n");
        }
        if (text.starts_with('~'))
            readable.append(line.substr(1)).append("\n");
        else if (!text.starts_with('#'))
            readable.append(line).append("\n");
    }
    const bool written = longReport.Write(readable) && longReport.Close();
    csv.Close();
    if (!written) {
        hooks.logLine(fmt::sprintf("*** CANNOT WRITE %s: THE FULL REPORT IS KEPT IN %s\n", names.longReport.string(),
                                   names.temporary.string()));
        return;
    }
    std::error_code error;
    std::filesystem::remove(names.temporary, error);

    // The index names the newest report first.
    const std::string oldIndex = ReadTextFile(names.index).value_or("");
    File index = CreateAfresh(names.index);
    index.Write(names.csvStoredPath + "\n" + oldIndex);
}
