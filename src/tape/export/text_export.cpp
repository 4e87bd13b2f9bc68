#include "tape/export/text_export.h"

#include "model/record/seis_data.h"
#include "platform/drives.h"
#include "platform/file.h"

#include <fmt/printf.h>

#include <cstring>

namespace {

double Value(const CSeisData& record, int trace, int sample, bool millivolts)
{
    const double value = record.GetTraceData(trace)[static_cast<std::size_t>(sample)];
    return millivolts ? value * record.m_ScaleFactors[static_cast<std::size_t>(trace)] : value;
}

// A step every hundredth of the lines, or every line when there are fewer.
int StepOf(int lines)
{
    return std::max(lines / 100, 1);
}

bool Open(File& file, const std::string& name, std::string& failure)
{
    file = File(name, File::Mode::Create);
    if (!file)
        failure = fmt::sprintf("File %s\n\n%s", name, std::strerror(errno));
    return static_cast<bool>(file);
}

bool Put(File& file, const std::string& text, const std::string& name, std::string& failure)
{
    if (file.Write(text))
        return true;
    failure = fmt::sprintf("File %s\n\n%s", name, std::strerror(errno));
    return false;
}

} // namespace

std::vector<std::string> ExportFileNames(const CSeisData& record, const ExportSelection& selection,
                                         const ExportOptions& options)
{
    // The operator names the file as every dialog does, "C:\\1000\\1001.txt" or a path of the host.
    const std::string file = ResolvePath(options.fileName).string();
    if (options.layout == ExportOptions::Layout::Columns)
        return {file};
    std::vector<std::string> names;
    for (const int trace : selection.traces)
        names.push_back(fmt::sprintf("%s.%d", file, record.GetChannelNumber(trace)));
    return names;
}

bool ExportTraces(const CSeisData& record, const ExportSelection& selection, const ExportOptions& options,
                  const std::function<bool(int done, int total)>& progress, std::string& failure)
{
    const std::string separator(1, options.separator);
    const int lines = selection.samples;
    const int step = StepOf(lines);
    const int stepsPerFile = (lines + step - 1) / step;
    const std::vector<std::string> names = ExportFileNames(record, selection, options);
    if (options.layout == ExportOptions::Layout::Columns) {
        const std::string& name = names.front();
        File file;
        if (!Open(file, name, failure))
            return false;
        std::string line;
        if (options.channelNumbers) {
            for (std::size_t k = 0; k < selection.traces.size(); ++k)
                line += (k ? separator : "") + fmt::sprintf("%d", record.GetChannelNumber(selection.traces[k]));
            if (!Put(file, line + "\r\n", name, failure))
                return false;
        }
        for (int row = 0; row < lines; ++row) {
            line.clear();
            for (std::size_t k = 0; k < selection.traces.size(); ++k)
                line +=
                    (k ? separator : "") + fmt::sprintf("%g", Value(record, selection.traces[k],
                                                                    selection.firstSample + row, options.millivolts));
            if (!Put(file, line + "\r\n", name, failure))
                return false;
            if (row % step == step - 1 && progress && !progress(row / step + 1, stepsPerFile))
                return true;
        }
        return file.Close();
    }

    const int total = stepsPerFile * static_cast<int>(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        File file;
        if (!Open(file, names[k], failure))
            return false;
        const int trace = selection.traces[k];
        std::string text;
        if (options.channelNumbers)
            text += fmt::sprintf("%d\r\n", record.GetChannelNumber(trace));
        for (int row = 0; row < lines; ++row) {
            text += fmt::sprintf("%g\r\n", Value(record, trace, selection.firstSample + row, options.millivolts));
            if (row % step == step - 1) {
                if (!Put(file, text, names[k], failure))
                    return false;
                text.clear();
                if (progress && !progress(static_cast<int>(k) * stepsPerFile + row / step + 1, total))
                    return true;
            }
        }
        if (!Put(file, text, names[k], failure) || !file.Close())
            return false;
    }
    return true;
}
