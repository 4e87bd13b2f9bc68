#include "storage/formats/samples/sample_conversion.h"
#include "storage/formats/segd/segd.h"

#include <numeric>

using namespace SegD;

namespace {

constexpr int kLargestShortFileNumber = 9999;

void PutU24(ByteWriter& out, int value)
{
    out.U8(static_cast<std::uint8_t>(value >> 16)).U16(static_cast<std::uint16_t>(value));
}

std::uint8_t BcdByte(int value)
{
    return static_cast<std::uint8_t>(IntToBcd(value));
}

// In sixteenths of a millisecond; 0 for an interval that the format cannot state.
int BaseScanInterval(const RecordHeader& record)
{
    const int interval = record.m_nSampleIntervalNs / kScanIntervalUnitNs;
    return std::in_range<std::uint8_t>(interval) ? interval : 0;
}

struct RecordLength {
    int units; // as the header states it
    int ms;
    int samples;
};

// Readers take the trace length from the record length, so the traces are padded to the next length that the header can
// state, or cut to the last one that is allowed.
RecordLength ChooseRecordLength(const WriteJob& job, int maxSamples)
{
    const bool inMs = job.record.m_SegD.revision != 0;
    const int step = !inMs && job.profile.segDWhole512Ms ? 5 : 1;
    const int maxUnits = inMs ? 0xFFFFFF : 999;
    const int scanInterval = std::max(BaseScanInterval(job.record), 1);
    const auto lengthOf = [&](int units) {
        const int ms = inMs ? units : LengthUnitsToMs(units);
        return RecordLength{units, ms, SamplesInLength(ms, scanInterval)};
    };

    const int wanted = std::min(job.record.m_nSamples, maxSamples);
    const int wantedMs = wanted * scanInterval / 16;
    RecordLength length = lengthOf((inMs ? wantedMs : wantedMs * 10 / 1024) / step * step);
    while (length.samples < wanted)
        length = lengthOf(length.units + step);
    while (length.samples > maxSamples || length.units > maxUnits)
        length = lengthOf(length.units - step);
    return length;
}

// Two low cuts or two high cuts act as one with the narrower band and both slopes.
CFilt CombinedFilter(const RecordHeader& record, FilterType type)
{
    CFilt combined;
    for (const CFilt& filter : record.m_Filters) {
        if (filter.m_type != type)
            continue;
        combined = {type, EffectiveFrequency(record, type), combined.m_nSlope + filter.m_nSlope};
    }
    return combined;
}

void SetSegDChannelSetFilters(ByteWriter& out, const RecordHeader& record)
{
    CFilt alias = CombinedFilter(record, FilterType::HighCut);
    if (alias.m_type == FilterType::None && record.m_nSampleIntervalNs > 0)
        alias = {FilterType::HighCut, static_cast<int>(std::lround(5e8 / record.m_nSampleIntervalNs)), 24};
    const CFilt lowCut = CombinedFilter(record, FilterType::LowCut);
    out.Seek(ChannelSet::kAliasFilter).U16(IntToBcd(alias.m_nFrequency)).U16(IntToBcd(alias.m_nSlope));
    out.Seek(ChannelSet::kLowCutFilter).U16(IntToBcd(lowCut.m_nFrequency)).U16(IntToBcd(lowCut.m_nSlope));
    out.Seek(ChannelSet::kNotches);
    for (const CFilt& filter : record.m_Filters)
        if (filter.m_type == FilterType::Notch)
            out.U16(IntToBcd(10u * filter.m_nFrequency));
}

class SegDWriter {
public:
    SegDWriter(WriteJob& job, int maxSamples)
        : m_job(job), m_record(job.record), m_length(ChooseRecordLength(job, maxSamples)),
          m_ibm(job.record.m_SegD.format == kIbmFormat), m_order(job.record.m_nChannels)
    {
        std::iota(m_order.begin(), m_order.end(), 0);
        const auto aux = std::ranges::stable_partition(m_order, [this](int trace) { return !IsAux(trace); });
        m_auxTraces = static_cast<int>(aux.size());
        m_twoSets = !m_record.m_SegD.auxAsData && (m_auxTraces > 0 || job.profile.segDEmptyAuxSet);
    }

    bool Write(BlockSink& sink)
    {
        ByteWriter headers = BuildSegDGeneralHeader();
        for (int set = 1; set <= (m_twoSets ? 2 : 1); ++set)
            headers.Append(BuildSegDChannelSet(set));
        headers.Text(m_record.m_SerialString, kBlockSize * ExternalBlocks());
        m_job.Put(sink, headers.Data());

        const std::size_t traceBytes = kTraceHeaderSize + 4 * static_cast<std::size_t>(m_length.samples);
        const auto perWrite = static_cast<std::size_t>(TracesPerWrite(sink, traceBytes));
        std::vector<ByteWriter> blocks(std::min(perWrite, m_order.size()), ByteWriter(std::endian::big));
        std::vector<ByteSpan> batch;
        for (std::size_t first = 0; first < m_order.size(); first += blocks.size()) {
            const std::size_t end = std::min(m_order.size(), first + blocks.size());
            batch.clear();
            for (std::size_t at = first; at < end; ++at) {
                BuildSegDTraceBlock(blocks[at - first], m_order[at]);
                batch.push_back(blocks[at - first].Data());
            }
            if (!m_job.PutAll(sink, batch))
                return false;
            m_job.ReportTracesWritten(static_cast<int>(end));
        }
        return true;
    }

private:
    bool IsAux(int trace) const { return (m_record.m_ChannelFlags[trace] & ChannelFlag::kNotSeismic) != 0; }
    // The aux set comes first in IBM files, although its traces never do.
    int SetNumber(bool aux) const { return m_twoSets && aux != m_ibm ? 2 : 1; }
    bool HasSecondBlock() const { return m_record.m_SegD.revision != 0; }
    int LongFileNumber() const
    {
        return HasSecondBlock() && m_job.fileNumber > kLargestShortFileNumber ? m_job.fileNumber : 0;
    }
    std::uint16_t ShortFileNumber() const
    {
        return LongFileNumber() ? kExtendedFileNumber : IntToBcd(m_job.fileNumber);
    }

    template <class T>
    T Smallest(const std::vector<T>& column) const
    {
        return *std::min_element(column.begin(), column.begin() + m_record.m_nChannels);
    }

    int ExternalBlocks() const
    {
        const auto needed = static_cast<int>((m_record.m_SerialString.size() + kBlockSize - 1) / kBlockSize);
        const bool fixed = needed > 0 && m_record.m_SegD.fixedExternalBlocks;
        return std::clamp(fixed ? m_record.m_SegD.externalBlocks : needed, 0, kMaxExternalBlocks);
    }

    ByteWriter BuildSegDGeneralHeader() const
    {
        using namespace General;
        constexpr std::uint16_t kNormalRecord = 0x8000;
        const std::tm time = m_record.GetLocalTime();

        ByteWriter out(std::endian::big);
        out.Seek(kFileNumber).U16(ShortFileNumber());
        out.Seek(kFormatCode).U16(IntToBcd(m_ibm ? kIbmFormat : kIeeeFormat));
        out.Seek(kYear).U8(BcdByte(time.tm_year));
        out.Seek(kBlocksAndDay).U16((HasSecondBlock() ? 0x1000 : 0) | IntToBcd(m_record.GetDayOfYear()));
        out.Seek(kHour).U8(BcdByte(time.tm_hour)).U8(BcdByte(time.tm_min)).U8(BcdByte(time.tm_sec));
        out.Seek(kScanInterval).U8(BaseScanInterval(m_record));
        out.Seek(kRecordLength).U16(kNormalRecord | (HasSecondBlock() ? kExtendedLength : IntToBcd(m_length.units)));
        out.Seek(kScanTypes).U8(1);
        out.Seek(kChannelSets).U8(m_twoSets ? 2 : 1);
        out.Seek(kExternalBlocks).U8(BcdByte(ExternalBlocks()));
        if (HasSecondBlock()) {
            PutU24(out.Seek(kLongFileNumber), LongFileNumber());
            out.Seek(kRevision).U8(1);
            PutU24(out.Seek(kLengthMs), m_length.ms);
            out.Seek(kBlockNumber).U8(2);
            out.Seek(kScale).F32(ByteSwapped(Smallest(m_record.m_ScaleFactors))); // little-endian
        }
        return out;
    }

    Bytes BuildSegDChannelSet(int number) const
    {
        using namespace ChannelSet;
        constexpr std::uint8_t kFixedGain = 3;
        const bool aux = m_twoSets && number == SetNumber(true);
        const int seismicTraces = m_record.m_nChannels - (m_twoSets ? m_auxTraces : 0);
        const auto twoMs = [](long ms) { return static_cast<std::uint16_t>(std::clamp(ms / 2, 0L, 0xFFFFL)); };

        ByteWriter out(std::endian::big);
        out.Seek(kScanType).U8(1);
        out.Seek(kNumber).U8(number);
        out.Seek(kStartTime).U16(twoMs(m_record.m_nDelayMs));
        out.Seek(kEndTime).U16(twoMs(long{m_record.m_nDelayMs} + m_length.ms));
        out.Seek(kChannels).U16(IntToBcd(aux ? m_auxTraces : seismicTraces));
        out.Seek(kType).U8(aux ? kAuxSet : kSeismicSet);
        out.Seek(kGainMode).U8(kFixedGain);
        SetSegDChannelSetFilters(out, m_record);
        out.Seek(kVerticalStack).U8(Smallest(m_record.m_StackCounts));
        return out.Seek(kBlockSize).Release();
    }

    void BuildSegDTraceBlock(ByteWriter& out, int trace) const
    {
        using namespace Trace;
        const long skew = std::lround(256.0 * m_record.m_SkewsNs[trace] / std::max(m_record.m_nSampleIntervalNs, 1));
        out.Clear();
        out.Seek(kFileNumber).U16(ShortFileNumber());
        out.Seek(kScanType).U8(1);
        out.Seek(kChannelSet).U8(SetNumber(IsAux(trace)));
        out.Seek(kChannel).U16(IntToBcd(m_record.m_ChannelNumbers[trace]));
        out.Seek(kSkew).U8(std::clamp(skew, 0L, 255L));
        PutU24(out.Seek(kLongFileNumber), LongFileNumber());

        const auto samples = m_record.m_Traces[trace].first(std::min(m_record.m_nSamples, m_length.samples));
        const auto convert = m_ibm ? ConvertFloatToIbm : ConvertFloatToIeeeBigEndian;
        convert(samples, out.Claim(4 * m_length.samples), m_record.m_ScaleFactors[trace]);
    }

    WriteJob& m_job;
    const RecordSnapshot& m_record;
    RecordLength m_length;
    bool m_ibm;
    std::vector<int> m_order; // the seismic traces, then the others
    int m_auxTraces = 0;
    bool m_twoSets = false;
};

} // namespace

void SaveSegDFile(WriteJob& job, BlockSink& file)
{
    SegDWriter(job, job.profile.segDMaxSamplesOnDisk).Write(file);
}

void WriteSegDFileToTape(WriteJob& job, TapeDevice& tape)
{
    if (SegDWriter(job, job.profile.segDMaxSamplesOnTape).Write(tape))
        job.Check(tape.WriteFileMarks(1));
}
