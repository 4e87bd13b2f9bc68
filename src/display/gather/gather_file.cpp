#include "display/gather/gather_file.h"

#include "core/operator/messages.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "processing/for_each_trace.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fmt/printf.h>

namespace {

// The traces that a brute stack's update reads, adds to and writes back at a time: about a megabyte of the longest
// records, which stays in the caches from its read to its write, where a whole shot's piece would pass through memory
// three times.
constexpr std::int64_t kStackBlockTraces = 16;

struct Header {
    std::int32_t fileNumber;
    std::int32_t channel;
    std::int32_t intervalNs;
    std::int32_t samples;
    double delaySec;
};

Header Decode(ByteSpan bytes)
{
    ByteReader in(bytes);
    Header header{};
    header.fileNumber = in.I32();
    header.channel = in.I32();
    header.intervalNs = in.I32();
    header.samples = in.I32();
    header.delaySec = in.F64();
    return header;
}

Bytes Encode(const GatherTrace& trace)
{
    ByteWriter out;
    out.I32(trace.fileNumber).I32(trace.channel).I32(trace.intervalNs);
    out.I32(static_cast<std::int32_t>(trace.samples.size())).F64(trace.delaySec);
    out.WriteArray(trace.samples);
    return out.Release();
}

} // namespace

std::string GatherFileName(std::string_view logPath, int window)
{
    const std::size_t slash = logPath.find_last_of("\\/");
    const std::string name = fmt::sprintf("GatherFile%d.dat", window + 1);
    return slash == std::string_view::npos ? name : std::string(logPath.substr(0, slash + 1)) + name;
}

bool GatherFile::Open(const std::filesystem::path& path, bool empty)
{
    const std::scoped_lock lock(m_lock);
    m_path.clear();
    m_offsets.clear();
    m_fileNumbers.clear();
    m_end = 0;
    File file(path, empty ? File::Mode::Create : File::Mode::Update);
    if (!file) {
        PostMessageBox(empty ? "Unable To Open Trace Gather File" : "Unable to open Trace Gather display");
        return false;
    }
    const std::uint64_t size = file.Size();
    std::array<std::uint8_t, GatherTrace::kHeaderSize> bytes{};
    std::uint64_t position = 0;
    while (position + GatherTrace::kHeaderSize <= size && file.Seek(position) && file.Read(bytes) == bytes.size()) {
        const Header header = Decode(bytes);
        const std::uint64_t next =
            position + GatherTrace::kHeaderSize + static_cast<std::uint64_t>(std::max(header.samples, 0)) * 4;
        if (header.samples <= 0 || header.intervalNs <= 0 || next > size)
            break;
        m_offsets.push_back(position);
        m_fileNumbers.push_back(header.fileNumber);
        position = next;
    }
    if (position != size) {
        // What follows the last whole trace was torn, by a crash or a full disk: new traces go after the whole ones.
        if (!file.Resize(position)) {
            PostMessageBox("Unable to open Trace Gather display");
            return false;
        }
        FormatLogMessage("*** Gather file %s ended in a torn trace: %d bytes cut off\n", path.string(),
                         static_cast<int>(size - position));
    }
    m_end = position;
    m_path = path;
    return true;
}

bool GatherFile::IsOpen() const
{
    const std::scoped_lock lock(m_lock);
    return !m_path.empty();
}

bool GatherFile::Append(const GatherTrace& trace)
{
    const std::scoped_lock lock(m_lock);
    if (m_path.empty() || trace.samples.empty())
        return false;
    File file(m_path, File::Mode::Update);
    if (file && file.Seek(m_end) && file.Write(Encode(trace))) {
        m_offsets.push_back(m_end);
        m_fileNumbers.push_back(trace.fileNumber);
        m_end += GatherTrace::kHeaderSize + trace.samples.size() * 4;
        return true;
    }
    if (file)
        file.Resize(m_end);
    FormatLogMessage("*** Gather file %s: file %d not written\n", m_path.string(), trace.fileNumber);
    return false;
}

bool GatherFile::Rewrite(std::int64_t index, const GatherTrace& trace)
{
    const std::scoped_lock lock(m_lock);
    if (m_path.empty() || index < 0 || index >= static_cast<std::int64_t>(m_offsets.size()))
        return false;
    const std::uint64_t at = m_offsets[static_cast<std::size_t>(index)];
    const std::uint64_t next =
        static_cast<std::size_t>(index) + 1 < m_offsets.size() ? m_offsets[static_cast<std::size_t>(index) + 1] : m_end;
    if (next - at != GatherTrace::kHeaderSize + trace.samples.size() * 4)
        return false;
    File file(m_path, File::Mode::Update);
    return file && file.Seek(at) && file.Write(Encode(trace));
}

bool GatherFile::AddToTraces(std::span<const std::int64_t> indices, const TraceAdder& add)
{
    const std::scoped_lock lock(m_lock);
    const auto count = static_cast<std::int64_t>(m_offsets.size());
    if (indices.empty())
        return true;
    const auto [lowest, highest] = std::ranges::minmax(indices);
    if (m_path.empty() || lowest < 0 || highest >= count)
        return false;
    const auto endOf = [&](std::int64_t index) {
        return index + 1 < count ? m_offsets[static_cast<std::size_t>(index) + 1] : m_end;
    };
    // The named traces in the file's order, each with its place among the named.
    std::vector<std::pair<std::int64_t, std::size_t>> named(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        named[i] = {indices[i], i};
    std::ranges::sort(named);
    File file(m_path, File::Mode::Update);
    if (!file)
        return false;
    std::size_t next = 0;
    for (std::int64_t first = lowest; first <= highest; first += kStackBlockTraces) {
        const std::int64_t last = std::min(first + kStackBlockTraces - 1, highest);
        const std::uint64_t from = m_offsets[static_cast<std::size_t>(first)];
        m_stackRun.resize((endOf(last) - from) / 4);
        const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(m_stackRun.data()), m_stackRun.size() * 4);
        if (!file.Seek(from) || file.Read(bytes) != bytes.size())
            return false;
        const std::size_t begin = next;
        while (next < named.size() && named[next].first <= last)
            ++next;
        // The traces lie apart in the block, so a long streamer's shot is added on all the cores.
        ForEachTrace(
            static_cast<int>(next - begin), static_cast<int>(m_stackRun.size() / (next - begin + 1)), [&](int j) {
                const auto [index, i] = named[begin + static_cast<std::size_t>(j)];
                const std::uint64_t at = m_offsets[static_cast<std::size_t>(index)] - from + GatherTrace::kHeaderSize;
                const std::span<float> samples = std::span(m_stackRun).subspan(at / 4, (endOf(index) - from - at) / 4);
                // The file's samples are little-endian.
                if constexpr (std::endian::native != std::endian::little)
                    std::ranges::transform(samples, samples.begin(), [](float value) { return ByteSwapped(value); });
                add(i, samples);
                if constexpr (std::endian::native != std::endian::little)
                    std::ranges::transform(samples, samples.begin(), [](float value) { return ByteSwapped(value); });
            });
        if (!file.Seek(from) || !file.Write(bytes))
            return false;
    }
    return true;
}

std::int64_t GatherFile::Count() const
{
    const std::scoped_lock lock(m_lock);
    return static_cast<std::int64_t>(m_offsets.size());
}

std::optional<GatherTrace> GatherFile::Read(std::int64_t index) const
{
    const std::scoped_lock lock(m_lock);
    if (m_path.empty() || index < 0 || index >= static_cast<std::int64_t>(m_offsets.size()))
        return std::nullopt;
    File file(m_path, File::Mode::Read);
    std::array<std::uint8_t, GatherTrace::kHeaderSize> bytes{};
    if (!file || !file.Seek(m_offsets[static_cast<std::size_t>(index)]) || file.Read(bytes) != bytes.size())
        return std::nullopt;
    const Header header = Decode(bytes);
    Bytes samples(static_cast<std::size_t>(header.samples) * 4);
    if (file.Read(samples) != samples.size())
        return std::nullopt;
    GatherTrace trace{header.fileNumber, header.channel, header.intervalNs, header.delaySec, {}};
    trace.samples.resize(static_cast<std::size_t>(header.samples));
    ByteReader(samples).ReadArray(trace.samples);
    return trace;
}

std::optional<std::int64_t> GatherFile::FindFileNumber(int fileNumber) const
{
    const std::scoped_lock lock(m_lock);
    const auto found = std::ranges::find_if(m_fileNumbers, [fileNumber](std::int32_t n) { return n >= fileNumber; });
    if (found == m_fileNumbers.end())
        return std::nullopt;
    return found - m_fileNumbers.begin();
}
