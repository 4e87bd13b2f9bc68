#include "display/trigger/trigger_file.h"

#include "core/operator/messages.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "platform/bytes.h"
#include "platform/file.h"

#include <algorithm>
#include <cmath>

namespace {

TriggerRecord Decode(ByteReader& in)
{
    TriggerRecord record;
    record.fileNumber = in.I32();
    record.interval = in.F32();
    record.gunMbar = in.F32();
    return record;
}

} // namespace

std::string TriggerFileName(std::string_view logPath)
{
    std::string name(logPath);
    constexpr std::string_view kLog = ".log";
    if (name.size() >= kLog.size() &&
        std::ranges::equal(name.substr(name.size() - kLog.size()), kLog,
                           [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
        name.resize(name.size() - kLog.size());
    return name + ".trg";
}

float ComputeGunAmplitude(const CSeisData& record, const CParams& params)
{
    if (record.m_nChannels <= 0 || record.m_nSamples <= 0)
        return 0;
    int trace = 0;
    for (int t = 0; t < record.m_nChannels; ++t)
        if (record.GetChannelNumber(t) >= params.m_iGunChanl) {
            trace = t;
            break;
        }
    const double intervalNs = record.GetSampleIntervalNs();
    const double windowMs = std::max(static_cast<double>(params.m_fGunWindow), 0.0);
    int n = intervalNs > 0 ? 1 + static_cast<int>(windowMs * 1e6 / intervalNs) : 2;
    // At least two samples for a deviation; never more than the trace has.
    n = std::min(std::max(n, 2), record.m_nSamples);
    if (n < 2)
        return 0;
    const std::span<const float> samples = record.GetTraceData(trace).first(static_cast<std::size_t>(n));
    double sum = 0;
    double squares = 0;
    for (const float x : samples) {
        sum += x;
        squares += static_cast<double>(x) * x;
    }
    const double variance = std::max((squares - sum * sum / n) / (n - 1), 0.0);
    const double sensitivity = params.m_fHydroPhoneSensitivityMilliVoltPerMicroBar;
    if (!(sensitivity > 0))
        return 0;
    const double scale = record.m_ScaleFactors[trace] / sensitivity / 1000.0;
    return static_cast<float>(scale * std::sqrt(variance));
}

TriggerRecord TriggerRecordOf(const CSeisData& record, const CParams& params)
{
    return {record.m_nFileNumber, record.m_fSecondsSincePreviousShot, ComputeGunAmplitude(record, params)};
}

bool TriggerFile::Open(const std::filesystem::path& path)
{
    m_path.clear();
    File file(path, File::Mode::Update);
    if (!file) {
        PostMessageBox("Unable to open Trace Trigger display");
        return false;
    }
    const std::uint64_t size = file.Size();
    if (const std::uint64_t torn = size % TriggerRecord::kSize; torn != 0) {
        if (!file.Resize(size - torn)) {
            PostMessageBox("Unable to open Trace Trigger display");
            return false;
        }
        FormatLogMessage("*** Trigger file %s ended in a torn record: %d bytes cut off\n", path.string(),
                         static_cast<int>(torn));
    }
    m_path = path;
    return true;
}

bool TriggerFile::Append(const TriggerRecord& record)
{
    if (!IsOpen())
        return false;
    ByteWriter out;
    out.I32(record.fileNumber).F32(record.interval).F32(record.gunMbar);
    File file(m_path, File::Mode::Append);
    // A write that stopped short would tear the record: the file goes back to its last whole one.
    const std::uint64_t before = file ? file.Size() : 0;
    if (file && file.Write(out.Data()))
        return true;
    if (file)
        file.Resize(before - before % TriggerRecord::kSize);
    FormatLogMessage("*** Trigger file %s: file %d not written\n", m_path.string(), record.fileNumber);
    return false;
}

std::int64_t TriggerFile::Count() const
{
    std::error_code error;
    const auto size = IsOpen() ? std::filesystem::file_size(m_path, error) : 0;
    return error ? 0 : static_cast<std::int64_t>(size / TriggerRecord::kSize);
}

std::vector<TriggerRecord> TriggerFile::Read(const std::filesystem::path& path, std::int64_t first, std::int64_t count)
{
    std::vector<TriggerRecord> records;
    File file(path, File::Mode::Read);
    if (!file || first < 0 || count <= 0)
        return records;
    // The count asked for may be any: what is read is bounded by the records that the file holds after the first.
    const std::uint64_t held = file.Size() / TriggerRecord::kSize;
    if (static_cast<std::uint64_t>(first) >= held ||
        !file.Seek(static_cast<std::uint64_t>(first) * TriggerRecord::kSize))
        return records;
    const std::uint64_t wanted = std::min(static_cast<std::uint64_t>(count), held - static_cast<std::uint64_t>(first));
    Bytes bytes(static_cast<std::size_t>(wanted) * TriggerRecord::kSize);
    const std::size_t read = file.Read(bytes);
    ByteReader in(ByteSpan(bytes).first(read - read % TriggerRecord::kSize));
    while (in.Remaining() >= TriggerRecord::kSize)
        records.push_back(Decode(in));
    return records;
}

std::optional<std::int64_t> TriggerFile::FindFileNumber(const std::filesystem::path& path, int fileNumber)
{
    const std::optional<Bytes> bytes = ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    ByteReader in(ByteSpan(*bytes).first(bytes->size() - bytes->size() % TriggerRecord::kSize));
    for (std::int64_t index = 0; in.Remaining() >= TriggerRecord::kSize; ++index)
        if (Decode(in).fileNumber >= fileNumber)
            return index;
    return std::nullopt;
}
