#include "display/plot/plot_param.h"

#include "core/operator/messages.h"
#include "display/plot/plot_disp.h"
#include "model/record/seis_data.h"

#include <algorithm>
#include <cmath>

namespace {

void PostDisplayError(std::string_view text)
{
    PostSingleMessageBox(text, BoxIcon::Error);
}

// A setting whose comparison is that of the command it belongs to.
template <class Filter>
bool CopyIfDifferent(Filter& member, const Filter& value)
{
    if (member.IsEqual(value))
        return false;
    member = value;
    return true;
}

} // namespace

CPlotParam::CPlotParam(int maxGainChannel) : m_Gains(static_cast<std::size_t>(maxGainChannel) + 1, 1.0) {}

bool CPlotParam::SetAgcOn(bool on)
{
    if (!SetIfChanged(m_bAgcOn, on))
        return false;
    m_bGainsDirty = true;
    m_bRecompute = true;
    return true;
}

bool CPlotParam::SetAgcWindowSize(int samples)
{
    if (!SetIfChanged(m_nAgcWindow, samples))
        return false;
    m_bGainsDirty = true;
    m_bRecompute = true;
    m_bAgcApplied = false;
    return true;
}

bool CPlotParam::SetNormalizeOn(bool on)
{
    if (!SetIfChanged(m_bNormalizeOn, on))
        return false;
    m_bRecompute = true;
    return true;
}

bool CPlotParam::IsValidTraceOverlap(int value, const CSeisData& record)
{
    return value >= 0 && value <= 2 * record.m_nChannels - 1;
}

bool CPlotParam::IsValidAgcWindowSize(int value, const CSeisData& record)
{
    return value >= 2 && value <= record.m_nSamples && value < 32768;
}

bool CPlotParam::IsValidChannelNumber(int value, const CSeisData& record)
{
    return value >= 1 && value <= record.m_nChannels;
}

bool CPlotParam::Reprocess(bool changed)
{
    if (changed) {
        m_bProcessed = false;
        m_bAgcApplied = false;
        m_bRecompute = true;
    }
    return changed;
}

bool CPlotParam::SetScript(const CCmdScript& script)
{
    if (m_Script == script && m_Script.GetUserValue() == script.GetUserValue() &&
        m_Script.GetName() == script.GetName())
        return false;
    m_Script = script;
    return Reprocess(true);
}

bool CPlotParam::SetPilotLowPassFilter(const CLowPassFilter& filter)
{
    return Reprocess(CopyIfDifferent(m_PilotHighCut, filter));
}

bool CPlotParam::SetPilotHighPassFilter(const CHighPassFilter& filter)
{
    return Reprocess(CopyIfDifferent(m_PilotLowCut, filter));
}

bool CPlotParam::SetPilotStopBandFilter(const CStopBandFilter& filter)
{
    return Reprocess(CopyIfDifferent(m_PilotNotch, filter));
}

// Gains ------------------------------------------------------------------------------------------------------------

bool CPlotParam::SetChannelGain(int channel, double gain)
{
    if (channel < 0 || channel > GetMaxGainChannel())
        return false;
    return SetIfChanged(m_Gains[static_cast<std::size_t>(channel)], gain);
}

double CPlotParam::GetChannelGain(int channel) const
{
    if (channel < 0 || channel > GetMaxGainChannel())
        return -2.0;
    return m_Gains[static_cast<std::size_t>(channel)];
}

bool CPlotParam::SetChannelGainFromPeak(int channel, double peak)
{
    if (channel < 0 || channel > GetMaxGainChannel())
        return false;
    const double magnitude = std::abs(peak);
    m_Gains[static_cast<std::size_t>(channel)] =
        magnitude > 0 && std::isfinite(magnitude) ? kFullSwingGain / magnitude : 1.0;
    return true;
}

int CPlotParam::GainToDb(double gain)
{
    if (!(gain > 0))
        return 0;
    const double db = 20.0 * std::log10(gain) + 0.5;
    return static_cast<int>(std::clamp(db, 0.0, static_cast<double>(kMaxGainDb)));
}

double CPlotParam::DbToGain(int db)
{
    return std::pow(10.0, std::clamp(db, 0, kMaxGainDb) / 20.0);
}

bool CPlotParam::SetChannelGainDb(int channel, int db)
{
    if (channel < 0 || channel > GetMaxGainChannel())
        return false;
    return SetIfChanged(m_Gains[static_cast<std::size_t>(channel)], std::max(DbToGain(db), 1.0));
}

int CPlotParam::GetChannelGainDb(int channel) const
{
    if (channel < 0 || channel > GetMaxGainChannel())
        return -2;
    return GainToDb(m_Gains[static_cast<std::size_t>(channel)]);
}

void CPlotParam::ComputeNormalizeGains(const CSeisData& record, const CPlotDisp& plot, int firstTrace)
{
    if (!m_bGainsDirty && !m_bNormalizeOn)
        return;
    m_bGainsDirty = false;
    float start = static_cast<float>(record.m_nDelayMs / 1e3);
    float end = record.GetRecordEndTime();
    if (m_bSkipStart) {
        start = std::max(start, 0.005f);
        end = std::min(end, 0.05f);
    }
    const auto lock = record.Lock();
    for (int trace = std::max(firstTrace, 0); trace < record.m_nChannels; ++trace) {
        const int channel = record.GetChannelNumber(trace);
        if (!plot.IsChannelDisplayed(static_cast<unsigned>(channel),
                                     record.m_ChannelFlags.at(static_cast<std::size_t>(trace))))
            continue;
        if (SetChannelGainFromPeak(channel, record.GetPeakInTimeWindow(start, end, trace)))
            m_nLastGainChannel = channel;
    }
}

void CPlotParam::ComputeSpectrumEqualGains(const CSeisData& record, const CPlotDisp& plot, int firstTrace, bool single)
{
    ComputeEqualGains(record, plot, firstTrace, single, true);
}

void CPlotParam::ComputeTraceEqualGains(const CSeisData& record, const CPlotDisp& plot, int firstTrace, bool single)
{
    ComputeEqualGains(record, plot, firstTrace, single, false);
}

void CPlotParam::ComputeEqualGains(const CSeisData& record, const CPlotDisp& plot, int firstTrace, bool single,
                                   bool spectrum)
{
    if (!m_bGainsDirty && !m_bNormalizeOn)
        return;
    m_bGainsDirty = false;
    const auto lock = record.Lock();
    double gain = 0;
    for (int trace = std::max(firstTrace, 0); trace < record.m_nChannels; ++trace) {
        const int channel = record.GetChannelNumber(trace);
        if (!plot.IsChannelDisplayed(static_cast<unsigned>(channel),
                                     record.m_ChannelFlags.at(static_cast<std::size_t>(trace))))
            continue;
        if (gain == 0) {
            const double peak =
                spectrum ? record.GetPeakInBand(0.0f, static_cast<float>(5e8 / record.GetSampleIntervalNs()), trace)
                         : record.GetPeakInTimeWindow(static_cast<float>(record.m_nDelayMs / 1e3),
                                                      record.GetRecordEndTime(), trace);
            // The common gain of the spectra comes from the first displayed trace that has a finite bin: a dead
            // channel's spectrum has none.
            if (spectrum && !(peak > 0))
                continue;
            SetChannelGainFromPeak(channel, peak);
            gain = GetChannelGain(channel);
            m_nLastGainChannel = channel;
            if (single)
                return;
            continue;
        }
        if (SetChannelGain(channel, gain) || GetChannelGain(channel) == gain)
            m_nLastGainChannel = std::min(channel, GetMaxGainChannel());
    }
}

// Processing -------------------------------------------------------------------------------------------------------

void CPlotParam::NoteDataChanged()
{
    m_bDataChanged = true;
}

bool CPlotParam::PrepareForNewRecord(const CSeisData& record)
{
    if (m_bDataChanged || m_pLastRecord != &record) {
        m_bDataChanged = false;
        m_pLastRecord = &record;
        m_bRecompute = true;
        m_bAgcApplied = false;
        m_bProcessed = false;
    }
    return m_bRecompute;
}

bool CPlotParam::IsProcessingWanted() const
{
    return m_bFilterOn || m_Spike.m_bSpikeOn || m_Correlation.m_bCorrelationOn || IsScriptEnabled() ||
           m_bPilotFilterEnable || m_CorrelationType != CorrelationType::None;
}

const CSeisData& CPlotParam::SelectDisplayRecord(const CSeisData& record, const CSeisData& agcOutput,
                                                 const CSeisData* displayCopy) const
{
    if (m_Selector == Selector::Processed && displayCopy)
        return *displayCopy;
    if (m_Selector == Selector::Agc)
        return agcOutput;
    return record;
}

void CPlotParam::ApplyAgc(std::span<const float> in, std::span<float> out, int window)
{
    const auto n = static_cast<std::ptrdiff_t>(std::min(in.size(), out.size()));
    if (n == 0)
        return;
    const std::ptrdiff_t half = std::min<std::ptrdiff_t>(std::max(window, 0) / 2, n / 2);
    // A running sum of magnitudes over the window, so the cost does not depend on the window's length. It is kept in
    // double and rebuilt now and then, so that a long trace does not drift.
    auto magnitude = [&](std::ptrdiff_t j) {
        const double value = std::abs(static_cast<double>(in[static_cast<std::size_t>(j)]));
        return std::isfinite(value) ? value : 0.0;
    };
    double sum = 0;
    for (std::ptrdiff_t j = 0; j <= std::min(half, n - 1); ++j)
        sum += magnitude(j);
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = std::min(half, n - 1); // inclusive
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const std::ptrdiff_t wantLow = std::max<std::ptrdiff_t>(0, k - half);
        const std::ptrdiff_t wantHigh = std::min(n - 1, k + half);
        while (high < wantHigh)
            sum += magnitude(++high);
        while (low < wantLow)
            sum -= magnitude(low++);
        if ((k & 4095) == 4095) {
            sum = 0;
            for (std::ptrdiff_t j = low; j <= high; ++j)
                sum += magnitude(j);
        }
        const double mean = std::max(sum, 0.0) / static_cast<double>(high - low + 1);
        out[static_cast<std::size_t>(k)] =
            static_cast<float>(static_cast<double>(in[static_cast<std::size_t>(k)]) * 65536.0 / (mean + 1.0));
    }
}

void CPlotParam::FilterTraces(const CSeisData& record, CSeisData& copy)
{
    const int intervalNs = record.m_nSampleIntervalNs;
    const bool on = m_bFilterOn;
    const RecursiveFilter highCut =
        on && m_nHighCut != 0 ? DesignHighCutFilter(intervalNs, m_nHighCut, m_nRolloffDb) : RecursiveFilter{};
    const RecursiveFilter lowCut =
        on && m_nLowCut != 0 ? DesignLowCutFilter(intervalNs, m_nLowCut, m_nRolloffDb) : RecursiveFilter{};
    const RecursiveFilter notch = on && m_nNotch != 0 ? DesignNotchFilter(intervalNs, m_nNotch) : RecursiveFilter{};
    for (int trace = 0; trace < copy.m_nChannels; ++trace) {
        const std::span<float> out = copy.GetTraceData(trace);
        // The copy holds the record's samples already; each section filters it in place.
        for (const RecursiveFilter* section : {&highCut, &lowCut, &notch})
            if (section->Order() > 0)
                section->Apply(out, out);
    }
}

bool CPlotParam::RunProcessing(const CSeisData& record, CSeisData& copy)
{
    if (!record.CopyTo(copy))
        return false;
    if (IsScriptEnabled()) {
        if (copy.ApplyScript(m_Script) < ProcessResult::Refused)
            PostDisplayError("Script Display Failed Because Some Parameters Are Invalid (ie: invalid channels, etc..)");
        return true;
    }
    FilterTraces(record, copy);
    if (m_Spike.m_bSpikeOn) {
        const ProcessResult result = copy.Spike(m_Spike);
        if (result == ProcessResult::Refused)
            PostDisplayError("Display Spiking Not Done Because Data Has Already Been Spiked or Correlated");
        else if (result < ProcessResult::Refused)
            PostDisplayError(
                "Display Spiking Failed Because Some Spiking Parameters Are Invalid (ie: invalid channels, etc..)");
    } else if (m_CorrelationType == CorrelationType::RandomSource) {
        copy.BuildPilotFromSpikes(m_Spike);
    }
    if (m_Correlation.m_bCorrelationOn) {
        if (m_CorrelationType != CorrelationType::None && m_bPilotFilterEnable) {
            struct PilotFilter {
                CGenericCmd* filter;
                const char* failure;
            };
            const PilotFilter filters[] = {
                {&m_PilotLowCut, "High Pass Display Pilot Filter Failed Because Some Parameters Are Invalid (ie: "
                                 "invalid channels, etc..)"},
                {&m_PilotHighCut, "Low Pass Display Pilot Filter Failed Because Some Parameters Are Invalid (ie: "
                                  "invalid channels, etc..)"},
                {&m_PilotNotch, "Stop Band Display Pilot Filter Failed Because Some Parameters Are Invalid (ie: "
                                "invalid channels, etc..)"},
            };
            for (const PilotFilter& step : filters)
                if (copy.ApplyCmd(*step.filter) < ProcessResult::Refused)
                    PostDisplayError(step.failure);
        }
        const ProcessResult result = copy.Correlate(m_Correlation);
        if (result == ProcessResult::Refused)
            PostDisplayError("Display Correlation Not Done Because Data Has Already Been Correlated");
        else if (result < ProcessResult::Refused)
            PostDisplayError("Display Correlation Failed Because Some Parameters Are Invalid (ie: invalid pilot "
                             "channel,sweep length, etc..)");
        else if (result == ProcessResult::Done) {
            copy.ComputePilotQuality(m_Correlation);
            copy.ApplyPilotSymmetry(m_Correlation, m_Spike);
        }
    }
    return true;
}

bool CPlotParam::ProcessForDisplay(const CSeisData& record, CSeisData& agcOutput, CSeisData* displayCopy)
{
    if (record.IsEmpty() || record.m_nSamples < 2 || record.m_nChannels < 0) {
        m_Selector = Selector::Record;
        m_bRecompute = false;
        return true;
    }
    m_Selector = Selector::Record;
    const auto lock = record.Lock();
    if (displayCopy) {
        const bool wanted = IsProcessingWanted();
        if (wanted && !m_bProcessed) {
            if (!RunProcessing(record, *displayCopy))
                return false;
            m_bProcessed = true;
        }
        if (wanted)
            m_Selector = Selector::Processed;
        else if (m_bAgcOn && !m_bAgcApplied) {
            // AGC reads the samples as the record gives them, absent channels as zeros.
            if (!record.CopyTo(*displayCopy))
                return false;
            for (int trace = 0; trace < displayCopy->m_nChannels; ++trace)
                std::ranges::copy(record.GetTraceData(trace), displayCopy->GetTraceData(trace).begin());
        }
    }
    if (!m_bAgcOn) {
        m_bRecompute = false;
        return true;
    }
    if (!m_bAgcApplied) {
        const CSeisData& source = displayCopy ? *displayCopy : record;
        if (!source.CopyTo(agcOutput))
            return false;
        for (int trace = 0; trace < agcOutput.m_nChannels; ++trace)
            ApplyAgc(source.GetTraceData(trace), agcOutput.GetTraceData(trace), m_nAgcWindow);
        m_bAgcApplied = true;
    }
    m_Selector = Selector::Agc;
    m_bRecompute = false;
    return true;
}
