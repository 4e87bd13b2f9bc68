#pragma once

#include "model/record/record_header.h"
#include "numeric/moveout.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

class CCmdScript;
class CGenericCmd;
struct ProcessingBlock;

// What a processing operation did to a record.
enum class ProcessResult {
    ChannelMismatch = -2, // stacking only: the records' channels part ways after the first
    Invalid = -1,         // the parameters do not fit the record
    Refused = 0,          // wrong processing state, or no command could start
    Done = 1,
    Empty = 2,
};

// Millivolts per count at a preamp gain of 0, 12, 24 and 36 dB.
inline constexpr std::array<float, 4> kGainScales{0.0026974f, 0.00067536f, 0.00016985f, 0.000042704f};
float GainScaleOf(int gainDb);

// One seismic record in memory: header, channel table and traces.
//
// Threads share records without copying them. Only the thread that took a record from the pool writes its
// samples; whoever else holds an in-use bit may read them. Header and channel table change under Lock(). The
// data state and the in-use mask never wait for that lock, which a reader keeps for a whole file.
// A trace index outside the channel table throws std::out_of_range.
class CSeisData : public RecordHeader, public ChannelTable {
public:
    CSeisData();
    ~CSeisData();
    CSeisData(const CSeisData&) = delete;
    CSeisData& operator=(const CSeisData&) = delete;

    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(m_Lock); }

    // Storage. A failure has told the operator and leaves the record without buffers.
    [[nodiscard]] bool Create(int samples, int channels);
    // Discards the samples and the channel table, the display scales aside.
    [[nodiscard]] bool AllocateBuffers(int samples, int channels);
    // As AllocateBuffers, but only when the record is too small, and never shrinking it.
    [[nodiscard]] bool Reserve(int samples, int channels);
    int AllocatedSamples() const { return m_nAllocatedSamples; } // a power of two
    int AllocatedChannels() const { return static_cast<int>(m_Traces.size()); }
    void ResetChannelArrays();

    // Header, channel table, data state and samples; the destination grows as needed.
    [[nodiscard]] bool CopyTo(CSeisData& destination) const;
    // A copy in which the first `channels` traces all count as present and stacked once.
    [[nodiscard]] bool CopyAllChannelsFrom(const CSeisData& source, int channels);
    // One row of another record's channel table.
    void CopyChannelValues(int trace, const ChannelTable& source, int sourceTrace);

    // State.
    DataState GetDataState() const { return m_dataState; }
    void SetDataState(DataState state) { m_dataState = state; }
    bool IsEmpty() const { return m_dataState == DataState::MemoryClear; }
    bool IsDataChanged() const { return m_bDataChanged; }
    void SetDataChanged(bool changed) { m_bDataChanged = changed; }
    // `boardStackCount` is the number of shots that the boards hold in their own memory.
    std::string GetDataStateText(int boardStackCount = 0) const;
    // Whether any trace is present or stacked.
    bool HasData() const;

    // The in-use mask. Prefer a RecordHold, whose bits ClearInUseFlags cannot take away.
    std::uint32_t GetInUseFlags() const { return m_inUse; }
    void SetInUseFlags(std::uint32_t bits);
    void ClearInUseFlags(std::uint32_t bits);
    // While nobody holds the record: gives the system back the memory of each trace beyond its first `samples`, which
    // reads as zeros from then on. A record that was once long, for a test or as a work record, then costs no more
    // memory than a short one. Nothing is done while the record is in use.
    void GiveBackSamplesBeyond(int samples);

    // Traces, m_nSamples long. A channel that is absent or has no shot stacked reads as zeros: the first form
    // clears its buffer, the second leaves the record alone.
    std::span<float> GetTraceData(int trace);
    std::span<const float> GetTraceData(int trace) const;
    // The whole buffer of a trace, AllocatedSamples() long and just as it is.
    std::span<float> TraceBuffer(int trace);
    std::span<const float> TraceBuffer(int trace) const;
    // The trace of a 0-based system channel; empty when the record has none.
    std::span<float> GetChannelTrace(int channel);
    // The index of the first trace with this 1-based channel number, or -1.
    int FindTrace(int channelNumber) const;

    int GetChannelNumber(int trace) const; // 0 outside the table
    bool IsChannelPresent(int trace) const;
    bool IsSeismicChannel(int trace) const;
    float GetChannelNoiseLevel(int trace) const;
    int GetChannelOverdrive(int trace) const;
    int GetChannelMute(int trace) const;
    float GetChannelGainScale(int trace) const;
    int GetTraceDelay(int trace) const { return m_SkewsNs.at(static_cast<std::size_t>(trace)); }
    int GetMaxStackCount() const;
    std::string GetSerialString() const;

    // Times are seconds from the trigger, so they include the delay.
    double GetSampleIntervalNs() const; // exact where the stored interval is truncated, as 20833 is
    double GetRecordLengthSec() const;
    float GetRecordEndTime() const;
    float SampleToTime(int sample) const;
    int TimeToSample(double seconds) const;
    // Clips the window to the record and returns its number of samples, 0 when it lies outside.
    int ClipTimeWindow(float& start, float& end, int& firstSample) const;
    float GetPeakInTimeWindow(float start, float end, int trace) const;

    // Frequencies, for a record whose traces hold amplitude spectra.
    int GetFftLength(int samples) const;
    // Derives m_nFftLength and m_fFrequencyStep from the sample count and interval.
    void UpdateSpectrumLayout();
    int FrequencyToBin(float hz) const;
    int ClipFrequencyWindow(float& low, float& high, int& firstBin) const;
    float GetPeakInBand(float low, float high, int trace) const;

    // Keeps a serial string and, with `useGpsTime`, takes the time stamp from its NMEA sentence.
    void SetGpsTimeString(std::string_view text, bool useGpsTime);

    // Normal moveout. The velocity trace has one velocity per sample; the record's own is m_VelocityTrace.
    bool InterpolateVelocityFunction(std::vector<float>& velocities) const;
    bool InterpolateVelocityFunction() { return InterpolateVelocityFunction(m_VelocityTrace); }
    void ApplyNmoCorrection(std::span<const float> velocities, int trace, std::span<float> output,
                            const NmoSettings& settings) const;
    // What the correction of a trace needs to know of it; none for a trace at the source, which is copied as it is.
    std::optional<MoveoutTrace> MoveoutOf(int trace, const NmoSettings& settings) const;

    // Processing. These take no lock. Without a destination the record is processed in place; a destination
    // is a copy of the record. `save` is what a script's save command calls.
    using SaveCallback = std::function<bool()>;
    ProcessResult GetProcessingBlock(ProcessingBlock& block, CSeisData* destination = nullptr);
    ProcessResult ApplyScript(CCmdScript& script, CSeisData* destination = nullptr, const SaveCallback& save = {});
    ProcessResult ApplyCmd(CGenericCmd& command, CSeisData* destination = nullptr, const SaveCallback& save = {});
    ProcessResult Spike(const CSpike& spike);
    ProcessResult SpikeChannels(const CSpike& spike);
    ProcessResult BuildPilotFromSpikes(const CSpike& spike);
    ProcessResult Correlate(const CCorrelation& correlation);
    ProcessResult CorrelateWithPilot(const CCorrelation& correlation);
    ProcessResult ComputePilotQuality(const CCorrelation& correlation);
    ProcessResult ApplyPilotSymmetry(const CCorrelation& correlation, const CSpike& spike);
    ProcessResult StackRecord(const CSeisData& other);

    // Correlation has shortened the record, so rebuilding the channel table keeps its sample count.
    bool m_bRecordLengthChanged = false;
    std::vector<float> m_VelocityTrace;
    // The record that the shot window last drew in place of this one. Not owned.
    std::atomic<CSeisData*> m_pProcessedCopy = nullptr;

private:
    friend class RecordHold;
    void AddHold(std::uint32_t bits);
    void DropHold(std::uint32_t bits);

    bool HasSamples(int trace) const;
    bool FitsBuffers() const { return m_nSamples >= 0 && m_nSamples <= m_nAllocatedSamples; }
    void ReleaseBuffers();

    mutable std::recursive_mutex m_Lock;
    std::atomic<DataState> m_dataState = DataState::MemoryClear;
    std::atomic<bool> m_bDataChanged = false;

    std::mutex m_InUseLock;
    std::atomic<std::uint32_t> m_inUse = 0;
    std::array<int, 32> m_HoldsPerBit{};
    // Beyond this sample no trace has memory of its own: a holder may have written anywhere in the buffers.
    int m_nSamplesInMemory = std::numeric_limits<int>::max();

    struct FreeBlock {
        void operator()(float* block) const;
    };
    int m_nAllocatedSamples = 0;
    std::unique_ptr<float[], FreeBlock> m_TraceBlock; // every trace, then one of zeros
    std::vector<float*> m_Traces;
};
