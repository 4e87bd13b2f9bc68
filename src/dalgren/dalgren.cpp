#include "dalgren/dalgren.h"

#include "dalgren/seg2_blocks.h"
#include "platform/text.h"

#include <fmt/printf.h>

#include <chrono>
#include <set>

namespace fs = std::filesystem;

namespace {

enum ExitCode { kComplete = 0, kWrongArguments = 1, kHelpShown = 3, kNoSource = 5, kFailed = -1 };

constexpr std::uint64_t kDefaultMaximum = 8192;

constexpr const char* kHelp = "This is a program for generating ASCII data files from a SEG2 data file. \n"
                              "The path and file name of the SEG2 file is refered to as the source \n"
                              "path.  The current directory is the destination for all generated ASCII \n"
                              "files. It is assumed that the SEG2 file extension is .dat, and the\n"
                              "file has less than 133 channels.  The record length is assumed to be \n"
                              "less than 8K samples, or it can be set by user if greater than 8K.\n"
                              "An ASCII file with header and data in mV is generated for each channel. \n";
constexpr const char* kExample = "To process the SEG2 file 103.dat with 16K record length in \n"
                                 "directory d:\\100, type \n"
                                 "          DALGREN d:\\100\\103 [16K](optional if less than 8K)\n";

// Digits, with K for 1024 and M for 1048576; other characters are passed over.
std::uint64_t ParseMaximum(std::string_view text)
{
    std::uint64_t maximum = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            maximum = 10 * maximum + (c - '0');
        else if (c == 'K' || c == 'M')
            maximum <<= c == 'K' ? 10 : 20;
        maximum = std::min<std::uint64_t>(maximum, UINT32_MAX);
    }
    return maximum;
}

// What follows the keyword in the first string that holds it.
std::optional<std::string_view> FindValue(const std::vector<std::string>& strings, std::string_view keyword)
{
    for (const std::string_view text : strings)
        if (const std::size_t at = text.find(keyword); at != text.npos)
            return TrimLeft(text.substr(at + keyword.size()));
    return std::nullopt;
}

std::string JoinStrings(const std::vector<std::string>& strings)
{
    std::string text;
    for (const std::string& line : strings)
        text += ReplaceAll(line + '\n', "\n", "\r\n");
    return text;
}

class Converter {
public:
    Converter(File& source, fs::path path, std::uint64_t maximum)
        : m_source(source), m_path(std::move(path)), m_maximum(maximum)
    {}

    void ConvertFile()
    {
        const FileDescriptor record = ReadFileDescriptor(m_source);
        fmt::printf("TOTAL NUMBER OF CHANNELS IS %d\n", record.tracePointers.size());
        const std::string recordHeader = JoinStrings(record.strings);

        for (int number = 1; const std::uint32_t pointer : record.tracePointers) {
            fmt::printf("TRACE #%2d -- ", number++);
            if (pointer >= m_source.Size() || !m_source.Seek(pointer))
                throw ConversionError(fmt::sprintf("CAN'T READ SOURCE FILE -- %X\n", pointer));
            try {
                WriteTraceFile(recordHeader);
            } catch (const ConversionError& error) {
                throw ConversionError(error.what() + std::string("ERROR WHILE READING SOURCE FILE \n"));
            }
        }
    }

private:
    void WriteTraceFile(const std::string& recordHeader)
    {
        const TraceDescriptor trace = ReadTraceDescriptor(m_source);
        if (trace.sampleCount > m_maximum)
            throw ConversionError(fmt::sprintf("RECORD LENGTH %ld IS GREATER THAN MAXIMUM RECORD LENGTH %ld\n"
                                               "INCREASE MAX RECORD LENGTH AND TRY AGAIN\n%s \n",
                                               trace.sampleCount, m_maximum, kExample));
        fmt::printf("%ld SAMPLES, ", trace.sampleCount);

        const auto factor =
            static_cast<float>(LeadingDouble(FindValue(trace.strings, "DESCALING_FACTOR").value_or("1")));
        std::string text = recordHeader + JoinStrings(trace.strings);
        float largest = -1e38f, smallest = 1e38f;
        for (const float sample : ReadSamples(m_source, trace)) {
            const float millivolts = sample * factor;
            largest = std::max(largest, millivolts);
            smallest = std::min(smallest, millivolts);
            fmt::format_to(std::back_inserter(text), "{:f}\r\n", millivolts);
        }
        fmt::printf("MAX VALUE %11.5f mV, MIN VALUE %11.5f mV\n", largest, smallest);
        WriteOutput(OutputName(trace), text);
    }

    // 103.dat, channel 5: 103.005. Only the digits of the channel's text count, since it comes from the file.
    std::string OutputName(const TraceDescriptor& trace) const
    {
        const std::string sourceName = m_path.filename();
        const std::string_view channel = FindValue(trace.strings, "CHANNEL_NUMBER").value_or("");
        const std::string_view digits = channel.substr(0, channel.find_first_not_of("0123456789"));
        return sourceName.substr(0, sourceName.find('.')) + (digits.empty() ? "" : fmt::format(".{:0>3}", digits));
    }

    void WriteOutput(const std::string& name, std::string_view text)
    {
        std::error_code ignored;
        const bool taken = !m_written.insert(name).second || fs::equivalent(name, m_path, ignored);
        File file = taken ? File() : File(name, File::Mode::Create);
        if (!file)
            throw ConversionError(fmt::sprintf("CANNOT CREATE FILE %s \n", name));
        if (!file.Write(text) || !file.Close())
            throw ConversionError(fmt::sprintf("CANNOT WRITE FILE %s \n", name));
    }

    File& m_source;
    const fs::path m_path;
    const std::uint64_t m_maximum;
    std::set<std::string> m_written;
};

} // namespace

int RunDalgren(const std::vector<std::string>& arguments)
{
    const auto start = std::chrono::steady_clock::now();
    fmt::printf("%s %s    %s", "DALGREN", "v1.3", "TYPE DALGREN FOR HELP \n\n");
    if (arguments.empty()) {
        fmt::printf("%s \n%s \n", kHelp, kExample);
        return kHelpShown;
    }
    if (arguments.size() > 2) {
        fmt::printf("IMPROPER AGRUMENTS FOR DALGRENI FUNCTION\n");
        return kWrongArguments;
    }

    // The extension is added only when the file's own name has none; a folder's dot does not count.
    const std::string& given = arguments[0];
    const bool named = fs::path(given).filename().string().find('.') != std::string::npos;
    const std::string path = given + (named ? "" : ".dat");
    File source(path, File::Mode::ReadRegular);
    if (!source) {
        const bool missing = source.Error() == std::errc::no_such_file_or_directory;
        fmt::printf(missing ? "FILE %s DOES NOT EXIST \n" : "UNABLE TO OPEN %s \n", path);
        return kNoSource;
    }

    try {
        Converter(source, path, arguments.size() == 2 ? ParseMaximum(arguments[1]) : kDefaultMaximum).ConvertFile();
    } catch (const ConversionError& error) {
        fmt::printf("%s", error.what());
        return kFailed;
    } catch (const std::bad_alloc&) {
        fmt::printf("CAN'T ALLOCATE FILE BUFFER \n");
        return kFailed;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    fmt::printf("FILE CONVERSION COMPLETE!\nTOTAL CPU TIME %.0f SECONDS\n", elapsed.count());
    return kComplete;
}
