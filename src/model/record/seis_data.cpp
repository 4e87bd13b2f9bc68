#include "model/record/seis_data.h"

#include "core/operator/messages.h"
#include "platform/memory.h"

#include <fmt/printf.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kDefaultDisplayScale = 50;
constexpr int kLargestTrace = 1 << 30;

// Calls `visit` with the same column of each of the tables, column after column.
template <class Visit, class... Tables>
void ForEachColumn(Visit visit, Tables&... tables)
{
    visit(tables.m_ChannelNumbers...);
    visit(tables.m_ChannelFlags...);
    visit(tables.m_PreampGainsDb...);
    visit(tables.m_DisplayScales...);
    visit(tables.m_StackCounts...);
    visit(tables.m_FreezeFlags...);
    visit(tables.m_SkewsNs...);
    visit(tables.m_Overdriven...);
    visit(tables.m_MuteCounts...);
    visit(tables.m_ScaleFactors...);
    visit(tables.m_ReceiverLocations...);
    visit(tables.m_NoiseLevels...);
    visit(tables.m_NoiseThresholds...);
    visit(tables.m_ProfileNumbers...);
    visit(tables.m_ProfileChannels...);
    visit(tables.m_ProfileGains...);
    visit(tables.m_ReceiverDepths...);
}

template <class... Columns>
void Zero(Columns&... columns)
{
    (std::ranges::fill(columns, 0), ...);
}

const char* ProcessingText(ProcessingState state)
{
    switch (state) {
    case ProcessingState::Preview: return "PREVIEW";
    case ProcessingState::Correlated: return "CORRELATED";
    default: return "STACKED";
    }
}

const char* ExtensionText(FileType type)
{
    return type == FileType::Seg2 ? "DAT" : type == FileType::SegD ? "SGD" : "SGY";
}

} // namespace

float GainScaleOf(int gainDb)
{
    return kGainScales[gainDb == 0 ? 0 : gainDb == 12 ? 1 : gainDb == 24 ? 2 : 3];
}

CSeisData::CSeisData() = default;
CSeisData::~CSeisData() = default;

void CSeisData::FreeBlock::operator()(float* block) const
{
    std::free(block);
}

bool CSeisData::Create(int samples, int channels)
{
    const auto lock = Lock();
    ClearInUseFlags(~0u);
    m_nFileNumber = -1;
    m_nSampleIntervalNs = m_nSamples = m_nDelayMs = 0;
    m_iAcqCorrelationType = CorrelationType::None;
    SetTimeToNow();
    m_nTimeStampMs = 0;
    m_DisplayScales.clear();
    return AllocateBuffers(samples, channels);
}

void CSeisData::ReleaseBuffers()
{
    m_TraceBlock.reset();
    m_Traces.clear();
    m_nAllocatedSamples = 0;
    static_cast<ChannelTable&>(*this) = {};
}

bool CSeisData::AllocateBuffers(int samples, int channels)
{
    auto displayScales = std::move(m_DisplayScales);
    ReleaseBuffers();

    const auto count = static_cast<std::size_t>(channels);
    const std::size_t capacity = std::bit_ceil(static_cast<std::size_t>(std::max(samples, 1)));
    // calloc leaves the pages untouched, so the pool costs memory only for the samples that are recorded.
    if (channels >= 0 && samples <= kLargestTrace)
        m_TraceBlock.reset(static_cast<float*>(std::calloc((count + 1) * capacity, sizeof(float))));
    if (!m_TraceBlock) {
        m_nChannels = m_nSamples = 0;
        PostMessageBox("UNABLE TO ALLOCATE MEMORY FOR SEISMIC DATA", BoxIcon::Warning);
        return false;
    }

    m_nAllocatedSamples = static_cast<int>(capacity);
    m_nChannels = std::min(m_nChannels, channels);
    m_nSamples = std::min(m_nSamples, m_nAllocatedSamples);
    ForEachColumn([count](auto& column) { column.resize(count); }, *this);
    displayScales.resize(count, kDefaultDisplayScale);
    m_DisplayScales = std::move(displayScales);
    for (std::size_t trace = 0; trace < count; ++trace) {
        m_Traces.push_back(m_TraceBlock.get() + trace * capacity);
        m_ChannelNumbers[trace] = static_cast<std::uint16_t>(trace + 1);
        m_ScaleFactors[trace] = GainScaleOf(24);
        m_ReceiverLocations[trace] = 100.0f + 10.0f * static_cast<float>(trace);
        m_NoiseThresholds[trace] = std::numeric_limits<float>::max();
    }
    m_bMutePresent = false;
    m_nMutedPercent = 0;
    return true;
}

bool CSeisData::Reserve(int samples, int channels)
{
    if (samples <= m_nAllocatedSamples && channels <= AllocatedChannels())
        return true;
    return AllocateBuffers(std::max(samples, m_nAllocatedSamples), std::max(channels, AllocatedChannels()));
}

void CSeisData::ResetChannelArrays()
{
    const auto lock = Lock();
    m_lfPilotQuality = kNoPilotQuality;
    m_bRecordLengthChanged = false;
    Zero(m_ChannelFlags, m_StackCounts, m_ChannelNumbers, m_SkewsNs, m_Overdriven, m_PreampGainsDb, m_FreezeFlags,
         m_ProfileNumbers, m_ProfileChannels, m_ProfileGains);
}

void CSeisData::CopyChannelValues(int trace, const ChannelTable& source, int sourceTrace)
{
    ForEachColumn([=](auto& to, const auto& from) { to.at(trace) = from.at(sourceTrace); }, *this, source);
}

bool CSeisData::CopyTo(CSeisData& destination) const
{
    if (&destination == this)
        return true;
    const std::scoped_lock locks(m_Lock, destination.m_Lock);
    if (!destination.Reserve(m_nSamples, m_nChannels))
        return false;

    destination.ResetChannelArrays();
    static_cast<RecordHeader&>(destination) = *this;
    destination.SetDataState(GetDataState());
    for (int trace = 0; trace < m_nChannels; ++trace) {
        destination.CopyChannelValues(trace, *this, trace);
        std::ranges::copy(GetTraceData(trace), destination.m_Traces[trace]);
    }
    return true;
}

bool CSeisData::CopyAllChannelsFrom(const CSeisData& source, int channels)
{
    const std::scoped_lock locks(m_Lock, source.m_Lock);
    if (!Reserve(source.m_nSamples, channels) || !source.CopyTo(*this))
        return false;

    for (int trace = m_nChannels; trace < channels; ++trace) {
        m_ChannelNumbers[trace] = static_cast<std::uint16_t>(trace + 1);
        std::fill_n(m_Traces[trace], m_nSamples, 0.0f);
    }
    m_nChannels = channels;
    std::fill_n(m_ChannelFlags.begin(), channels, ChannelFlag::kPresent);
    std::fill_n(m_StackCounts.begin(), channels, 1);
    m_nFirstAuxChannel = kNoAuxChannel;
    return true;
}

std::string CSeisData::GetDataStateText(int boardStackCount) const
{
    // A reader keeps the lock for a whole file, and the status bar should not wait for that.
    if (GetDataState() == DataState::Reading)
        return "UNCHANGED";
    const auto lock = Lock();
    switch (GetDataState()) {
    case DataState::MemoryClear:
        if (boardStackCount > 0)
            return "INTERMEDIATE STACKED DATA IN ACQUISITION BOARD";
        return GetMaxStackCount() > 0 ? "MEMORY CLEAR (FROZEN CHANNELS CONTAIN DATA)" : "MEMORY CLEAR";
    case DataState::Unsaved: return fmt::sprintf("UNSAVED %s DATA", ProcessingText(m_processingState));
    case DataState::Saved:
    case DataState::SavedAfterDiskRead:
    case DataState::SavedAfterTapeRead:
        return fmt::sprintf("SAVED AS FILE %d.%s (%s DATA) ", m_nFileNumber, ExtensionText(m_fileType),
                            ProcessingText(m_processingState));
    case DataState::ReadFromDisk:
    case DataState::ReadFromTape: return fmt::sprintf("READ FROM FILE %d.%s", m_nFileNumber, ExtensionText(m_fileType));
    case DataState::LineTest: return "LINE TEST DATA";
    default: return "UNCHANGED";
    }
}

bool CSeisData::HasData() const
{
    for (int trace = 0; trace < m_nChannels; ++trace)
        if (IsChannelPresent(trace) || m_StackCounts[trace] != 0)
            return true;
    return false;
}

void CSeisData::SetInUseFlags(std::uint32_t bits)
{
    const std::lock_guard lock(m_InUseLock);
    m_inUse |= bits;
    m_nSamplesInMemory = std::numeric_limits<int>::max();
}

void CSeisData::ClearInUseFlags(std::uint32_t bits)
{
    const std::lock_guard lock(m_InUseLock);
    for (; bits != 0; bits &= bits - 1)
        if (const int bit = std::countr_zero(bits); m_HoldsPerBit[bit] == 0)
            m_inUse &= ~(1u << bit);
}

void CSeisData::GiveBackSamplesBeyond(int samples)
{
    // A new holder waits for this lock before it may write, so nobody writes the samples while they go.
    const std::lock_guard lock(m_InUseLock);
    if (m_inUse != 0)
        return;
    samples = std::clamp(samples, 0, m_nAllocatedSamples);
    if (samples >= m_nSamplesInMemory)
        return;
    const auto bytes = static_cast<std::size_t>(m_nAllocatedSamples - samples) * sizeof(float);
    for (float* trace : m_Traces)
        GiveBackPages(trace + samples, bytes);
    m_nSamplesInMemory = samples;
}

void CSeisData::AddHold(std::uint32_t bits)
{
    const std::lock_guard lock(m_InUseLock);
    m_inUse |= bits;
    m_nSamplesInMemory = std::numeric_limits<int>::max();
    for (; bits != 0; bits &= bits - 1)
        ++m_HoldsPerBit[std::countr_zero(bits)];
}

void CSeisData::DropHold(std::uint32_t bits)
{
    const std::lock_guard lock(m_InUseLock);
    for (; bits != 0; bits &= bits - 1)
        if (const int bit = std::countr_zero(bits); --m_HoldsPerBit[bit] == 0)
            m_inUse &= ~(1u << bit);
}

bool CSeisData::HasSamples(int trace) const
{
    return IsChannelPresent(trace) && (IsEmpty() || m_StackCounts[trace] != 0);
}

std::span<float> CSeisData::GetTraceData(int trace)
{
    const auto samples = TraceBuffer(trace).first(std::clamp(m_nSamples, 0, m_nAllocatedSamples));
    // Looking first keeps threads that only read the record from writing to it over and over.
    if (!HasSamples(trace) && std::ranges::any_of(samples, [](float sample) { return sample != 0.0f; }))
        std::ranges::fill(samples, 0.0f);
    return samples;
}

std::span<const float> CSeisData::GetTraceData(int trace) const
{
    const float* samples = HasSamples(trace) ? m_Traces[trace] : m_Traces.back() + m_nAllocatedSamples;
    return {samples, static_cast<std::size_t>(std::clamp(m_nSamples, 0, m_nAllocatedSamples))};
}

std::span<float> CSeisData::TraceBuffer(int trace)
{
    return {m_Traces.at(trace), static_cast<std::size_t>(m_nAllocatedSamples)};
}

std::span<const float> CSeisData::TraceBuffer(int trace) const
{
    return {m_Traces.at(trace), static_cast<std::size_t>(m_nAllocatedSamples)};
}

std::span<float> CSeisData::GetChannelTrace(int channel)
{
    const int trace = FindTrace(channel + 1);
    return trace < 0 ? std::span<float>() : GetTraceData(trace);
}

int CSeisData::FindTrace(int channelNumber) const
{
    for (int trace = 0; trace < m_nChannels && channelNumber > 0; ++trace)
        if (GetChannelNumber(trace) == channelNumber)
            return trace;
    return -1;
}

int CSeisData::GetChannelNumber(int trace) const
{
    return trace >= 0 && trace < AllocatedChannels() ? m_ChannelNumbers[trace] : 0;
}

bool CSeisData::IsChannelPresent(int trace) const
{
    return (m_ChannelFlags.at(trace) & ChannelFlag::kPresent) != 0;
}

bool CSeisData::IsSeismicChannel(int trace) const
{
    return IsChannelPresent(trace) && (m_ChannelFlags[trace] & ChannelFlag::kNotSeismic) == 0;
}

float CSeisData::GetChannelNoiseLevel(int trace) const
{
    return IsChannelPresent(trace) ? m_NoiseLevels[trace] : 0.0f;
}

int CSeisData::GetChannelOverdrive(int trace) const
{
    return IsChannelPresent(trace) ? m_Overdriven[trace] : 0;
}

int CSeisData::GetChannelMute(int trace) const
{
    return m_bMutePresent && IsChannelPresent(trace) ? m_MuteCounts[trace] : 0;
}

float CSeisData::GetChannelGainScale(int trace) const
{
    return GainScaleOf(m_PreampGainsDb.at(trace));
}

int CSeisData::GetMaxStackCount() const
{
    int largest = 0;
    for (int trace = 0; trace < m_nChannels; ++trace)
        largest = std::max(largest, m_StackCounts.at(trace));
    return largest;
}

std::string CSeisData::GetSerialString() const
{
    const auto lock = Lock();
    return m_SerialString;
}

const std::string& RecordHeader::GetNote(int channelNumber) const
{
    static const std::string kNone;
    const auto note = m_Notes.find(channelNumber);
    return note == m_Notes.end() ? kNone : note->second;
}
