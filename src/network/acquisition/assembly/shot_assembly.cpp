#include "network/acquisition/assembly/shot_assembly.h"

#include "core/logging/error_log.h"
#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/seis_data.h"
#include "network/acquisition/shot_port/shot_state.h"
#include "numeric/stream_copy.h"
#include "processing/for_each_trace.h"
#include "processing/processing_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// From this size on, the record's samples are stored past the cache.
constexpr std::int64_t kStreamedRecordBytes = std::int64_t{8} << 20;

// A board's skew in nanoseconds; one that is no number, or beyond what the record holds, is taken as none.
std::int32_t SkewNs(float seconds)
{
    const double ns = static_cast<double>(seconds) * 1e9;
    constexpr auto kLimit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    return std::isfinite(ns) && std::abs(ns) <= kLimit ? static_cast<std::int32_t>(ns) : 0;
}

// One board's part of the shot, read and checked.
struct UnitPart {
    int unit = 0;
    UnitHeader header;
    std::vector<UnitTraceHeader> traces;
    UnitShotFiles files;
};

std::vector<UnitTraceHeader> ReadTraceHeaders(ByteSpan header, int traces)
{
    std::vector<UnitTraceHeader> result(static_cast<std::size_t>(traces));
    ByteReader in(header);
    for (int i = 0; i < traces; ++i) {
        in.Seek(kUnitHeaderFixedBytes + kTraceHeaderBytes * i);
        UnitTraceHeader& trace = result[i];
        trace.stackCount = in.I32();
        trace.channelIndex = in.I32();
        in.I32();
        trace.scale = in.F32();
    }
    return result;
}

// Why a board's header cannot be used for this record; empty when it can. A board that names more traces or samples
// than its memory holds, or a rate that is no rate, would have the record read past what it sent.
std::string FaultOf(const UnitHeader& header, const std::vector<UnitTraceHeader>& traces, std::size_t headerBytes,
                    std::size_t blockFloats, int fileNumber, int unitNumber)
{
    if (header.traces > kChannelsPerBoard)
        return fmt::sprintf("*** File %d - Acq unit %d reports %d traces\n", fileNumber, unitNumber, header.traces);
    if (headerBytes < kUnitHeaderFixedBytes + kTraceHeaderBytes * header.traces)
        return fmt::sprintf("*** File %d - Unable to read trace %d header information on Acq unit %d\n", fileNumber,
                            (headerBytes - kUnitHeaderFixedBytes) / kTraceHeaderBytes + 1, unitNumber);
    // Traces longer than the survey's are cut to it: what counts is that the first trace's kept samples are there.
    if (header.samplesPerTrace <= 0 || blockFloats == 0)
        return fmt::sprintf("*** File %d - Unable to read data file from Acq unit %d\n", fileNumber, unitNumber);
    if (!std::isfinite(header.sampleRate) || header.sampleRate < 1 || header.sampleRate > 1e6f)
        return fmt::sprintf("*** File %d - Acq unit %d reports a sample rate of %g\n", fileNumber, unitNumber,
                            header.sampleRate);
    for (const UnitTraceHeader& trace : traces)
        if (trace.channelIndex < 0 || trace.channelIndex >= kMaxChannels)
            return fmt::sprintf("*** File %d - Acq unit %d reports channel %d\n", fileNumber, unitNumber,
                                trace.channelIndex + 1);
    return {};
}

std::uint16_t KindFlags(const CParams& params, int channelNumber)
{
    std::uint16_t flags = ChannelFlag::kPresent;
    switch (params.m_iChanlMode.at(static_cast<std::size_t>(channelNumber - 1))) {
    case ChannelMode::Pilot: flags |= ChannelFlag::kPilot; break;
    case ChannelMode::Aux: flags |= ChannelFlag::kAux; break;
    case ChannelMode::Wacker: flags |= ChannelFlag::kWacker; break;
    default: break;
    }
    return flags;
}

bool IsDataChannel(const CParams& params, int channelNumber)
{
    return params.m_iChanlMode.at(static_cast<std::size_t>(channelNumber - 1)) == ChannelMode::Data;
}

// The channel number under which each delivered trace is kept, and its place in the record. Without mapping the
// traces keep their order; with it the record runs in the order of the mapped numbers, and a map that gives two
// positions one number keeps both traces, side by side.
struct Placement {
    std::vector<int> channelNumbers; // in delivery order
    std::vector<int> slots;
};

Placement Place(const std::vector<UnitPart>& parts, const CInitInfo& config)
{
    Placement placement;
    for (const UnitPart& part : parts)
        for (const UnitTraceHeader& trace : part.traces)
            placement.channelNumbers.push_back(config.m_bEnableChannelMapping
                                                   ? config.GetBoardChannelAtPosition(trace.channelIndex + 1)
                                                   : trace.channelIndex + 1);
    const std::size_t count = placement.channelNumbers.size();
    placement.slots.resize(count);
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    if (config.m_bEnableChannelMapping)
        std::ranges::stable_sort(order, {}, [&](int trace) { return placement.channelNumbers[trace]; });
    for (std::size_t slot = 0; slot < count; ++slot)
        placement.slots[order[slot]] = static_cast<int>(slot);
    return placement;
}

// Where a trace's samples go, and those of them that arrived.
struct TraceCopy {
    int slot = 0;
    std::span<const float> from;
};

// The board's lists as far as they came: the mute flag, a mute count for each trace, an overdriven value for each.
struct UnitLists {
    bool muted = false;
    std::vector<int> muteCounts;
    std::vector<int> overdriven;
};

UnitLists ReadLists(ByteSpan bytes, int traces, int fileNumber, int unitNumber)
{
    UnitLists lists;
    lists.muteCounts.assign(traces, 0);
    lists.overdriven.assign(traces, 0);
    ByteReader in(bytes);
    lists.muted = in.I32() != 0;
    for (int& count : lists.muteCounts)
        count = in.I32();
    if (!in.Ok())
        FormatLogMessage("*** File %d - Unable to read mute channel file from Acq unit %d\n", fileNumber, unitNumber);
    const bool muteListRead = in.Ok();
    for (int& value : lists.overdriven)
        value = in.I32();
    if (muteListRead && !in.Ok())
        FormatLogMessage("*** File %d - Unable to read overdriven channels from Acq unit %d - set as 0\n", fileNumber,
                         unitNumber);
    // A failed read gives 0, so what did not come counts as neither muted nor overdriven.
    return lists;
}

// Takes every board's part of the shot from the store. Empty when the shot must be abandoned; the survey log has
// said why.
std::optional<std::vector<UnitPart>> CollectParts(const AssemblyInput& input, bool& anyOpened)
{
    std::vector<UnitPart> parts;
    for (int unit = 0; unit < input.units; ++unit) {
        const int unitNumber = unit + 1;
        auto files = input.store.TakeShotFiles(unit, input.fileNumber);
        if (!files) {
            FormatLogMessage("*** Header file %d from Acq unit %d not found\n", input.fileNumber, unitNumber);
            continue;
        }
        anyOpened = true;
        const auto header = ReadUnitHeader(files->header);
        if (!header) {
            FormatLogMessage("*** File %d - Unable to read header information on Acq unit %d - %d bytes read\n",
                             input.fileNumber, unitNumber, files->header.size());
            return std::nullopt;
        }
        if (header->traces <= 0)
            continue;
        auto traces = ReadTraceHeaders(files->header, std::min(header->traces, kChannelsPerBoard));
        const std::string fault =
            FaultOf(*header, traces, files->header.size(), input.store.BlockFloats(unit), input.fileNumber, unitNumber);
        if (!fault.empty()) {
            PostLogLine(fault);
            return std::nullopt;
        }
        parts.push_back({unit, *header, std::move(traces), std::move(*files)});
    }
    return parts;
}

// The noise suppression graph follows each shot, measured before any processing: its levels are plotted, or cleared
// while the filter mutes the traces. The graph belongs to the parameter set, which takes it back from the copy.
void RefreshNoiseSuppressionGraph(CSeisData& record, const AssemblyInput& input)
{
    CNoiseSuppressionFilter graph = input.params.m_NoiseSuppressionFilter;
    ProcessingBlock block;
    if (!graph.FollowsShots() || record.GetProcessingBlock(block) != ProcessResult::Done)
        return;
    if (graph.GetEnable())
        graph.ClearRmsValues(block);
    else
        graph.PlotRmsValues(block);
    input.liveParams.Change([graph](CParams& params) { params.m_NoiseSuppressionFilter.TakeGraphFrom(graph); });
}

} // namespace

std::optional<UnitHeader> ReadUnitHeader(ByteSpan header)
{
    if (header.size() < kUnitHeaderFixedBytes)
        return std::nullopt;
    ByteReader in(header);
    UnitHeader unit;
    unit.traces = in.I32();
    in.I32();
    unit.acquisitionLength = in.I32();
    unit.samplesPerTrace = in.I32();
    in.I32();
    unit.sampleRate = in.F32();
    unit.delayMs = in.I32();
    unit.skewSeconds = in.F32();
    return unit;
}

bool AssembleShotFromUnitFiles(CSeisData& record, const AssemblyInput& input)
{
    const auto lock = record.Lock();
    const CParams& params = input.params;
    record.m_nFirstAuxChannel = params.m_FirstAuxChanl;
    record.ResetChannelArrays();
    record.m_nChannels = 0;
    record.m_Crosswell.depthBefore = record.m_Crosswell.depthAfter = 0;
    record.m_StackDepths.reset();
    record.m_bMutePresent = false;
    record.m_nMutedPercent = 0;
    record.SetTimeToNow();

    bool anyOpened = false;
    const auto parts = CollectParts(input, anyOpened);
    if (!parts)
        return false;
    if (!anyOpened) {
        FormatLogMessage("*** File %d - no Acq unit sent any data\n", input.fileNumber);
        return false;
    }
    if (parts->empty()) {
        FormatLogMessage("*** File %d - no Acq unit sent any trace\n", input.fileNumber);
        return false;
    }

    // The record has the survey's length, whatever one board sends: a board's surplus is cut, and shorter traces are
    // padded with zeros. Only without a length of the survey does the longest trace set it.
    int samples = params.TraceSamplesFromBoards(), channels = 0;
    for (const UnitPart& part : *parts) {
        if (params.TraceSamplesFromBoards() <= 0)
            samples = std::max(samples, part.header.samplesPerTrace);
        channels += part.header.traces;
    }
    for (const UnitPart& part : *parts)
        if (part.header.samplesPerTrace != samples)
            FormatLogMessage("*** File %d - Acq unit %d sent %d samples a trace instead of %d - %s\n", input.fileNumber,
                             part.unit + 1, part.header.samplesPerTrace, samples,
                             part.header.samplesPerTrace > samples ? "cut" : "padded with zeros");
    if (!record.Reserve(samples, channels)) {
        FormatLogMessage("*** File %d - Unable to reallocate memory with record length %d\n", input.fileNumber,
                         samples);
        return false;
    }

    const Placement placement = Place(*parts, input.config);
    std::int64_t mutedSamples = 0;
    int dataChannels = 0, delivered = 0;
    // Each board's block holds still until its samples are in the record. The traces' values are set here, one by
    // one; their samples, some 70 MB at 1056 channels, are copied afterwards on every core.
    std::vector<TransferStore::DataView> blocks;
    blocks.reserve(parts->size());
    std::vector<TraceCopy> copies(static_cast<std::size_t>(channels));
    for (const UnitPart& part : *parts) {
        const UnitLists lists = ReadLists(part.files.lists, part.header.traces, input.fileNumber, part.unit + 1);
        record.m_bMutePresent |= lists.muted;
        const std::span<const float> block = blocks.emplace_back(input.store.ReadDataBlock(part.unit)).Samples();
        // A board that sends more than its memory here holds keeps the traces whose kept samples arrived.
        int lost = 0;
        for (int i = 0; i < part.header.traces; ++i, ++delivered) {
            const UnitTraceHeader& trace = part.traces[i];
            const int number = placement.channelNumbers[delivered];
            const int slot = placement.slots[delivered];
            // Everything of a trace goes to its slot, its channel number too: slot by slot the numbers are the
            // channel order.
            record.m_ChannelNumbers[slot] = static_cast<std::uint16_t>(number);
            record.m_ChannelFlags[slot] = KindFlags(params, number);
            dataChannels += IsDataChannel(params, number);
            record.m_StackCounts[slot] = trace.stackCount;
            record.m_ScaleFactors[slot] = trace.scale;
            record.m_SkewsNs[slot] = SkewNs(part.header.skewSeconds);
            record.m_MuteCounts[slot] = lists.muteCounts[i];
            record.m_Overdriven[slot] |= lists.overdriven[i];
            mutedSamples += lists.muteCounts[i];

            const auto sent = static_cast<std::size_t>(part.header.samplesPerTrace);
            std::size_t kept = std::min<std::size_t>(sent, samples);
            if (sent * i + kept > block.size()) {
                kept = 0;
                ++lost;
            }
            copies[static_cast<std::size_t>(delivered)] = {slot, block.subspan(kept > 0 ? sent * i : 0, kept)};
        }
        if (lost > 0)
            FormatLogMessage("*** File %d - Acq unit %d sent more than its memory holds - %d of its traces are zeros\n",
                             input.fileNumber, part.unit + 1, lost);
    }
    // A record that, with the boards' blocks beside it, outgrows the cache is stored past it: the blocks are read
    // once, and the record would not stay there anyway. A smaller one is still in the cache for its processing.
    const bool stream = std::int64_t{samples} * channels * std::int64_t{sizeof(float)} >= kStreamedRecordBytes;
    ForEachTrace(channels, samples, [&](int delivered) {
        const TraceCopy& copy = copies[static_cast<std::size_t>(delivered)];
        const std::span<float> to = record.TraceBuffer(copy.slot);
        if (stream) {
            StreamCopy(to, copy.from);
        } else {
            // The C library's copy takes the widest moves that the processor has.
            std::memcpy(to.data(), copy.from.data(), copy.from.size_bytes());
        }
        std::memset(to.data() + copy.from.size(), 0, (samples - copy.from.size()) * sizeof(float));
    });
    blocks.clear();
    record.m_nChannels = channels;
    record.m_nSamples = samples;
    if (record.m_bMutePresent && dataChannels > 0)
        record.m_nMutedPercent = static_cast<int>(mutedSamples * 100 / (std::int64_t{samples} * dataChannels));
    record.m_fSecondsSincePreviousShot = input.secondsSincePreviousShot;

    if (const auto trigger = input.state.TakeTriggerTime()) {
        std::tm fields = trigger->fields;
        record.m_TimeStamp = fields.tm_year < 0 ? 0 : std::mktime(&fields);
        record.m_nTimeStampMs = trigger->milliseconds;
    }
    UnitHeader last = parts->back().header;
    last.samplesPerTrace = samples;
    SetUpNewShotHeader(record, input.fileNumber, last, params, input.config);
    record.m_lfPilotQuality = kNoPilotQuality;
    record.SetDataState(DataState::Unsaved);
    RefreshNoiseSuppressionGraph(record, input);
    ProcessNewShot(record, params);
    PostFrameCommand(CommandId::RedrawGeometry);
    return true;
}
