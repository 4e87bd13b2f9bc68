#include "model/shot/noise_report.h"

#include "core/files/file_helpers.h"
#include "core/operator/messages.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "numeric/recursive_filter.h"
#include "platform/text.h"
#include "processing/for_each_trace.h"

#include <cmath>
#include <numeric>

namespace {

constexpr int kLowCutRollOffDb = 24;
constexpr std::size_t kCellWidth = 11;
constexpr std::size_t kCellsPerRow = 8;
constexpr std::size_t kPeakLineLength = 100;

// About the mean, which is taken out first so that a large offset cannot swallow the noise.
double Rms(std::span<const float> samples)
{
    const auto count = static_cast<double>(samples.size());
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / count;
    double squares = 0;
    for (const float sample : samples)
        squares += (sample - mean) * (sample - mean);
    return std::sqrt(squares / (count - 1));
}

void MeasureNoiseLevels(CSeisData& record, int first, int count, float lowCutHz)
{
    const RecursiveFilter lowCut =
        lowCutHz > 0 ? DesignLowCutFilter(record.m_nSampleIntervalNs, lowCutHz, kLowCutRollOffDb) : RecursiveFilter();
    ForEachTrace(record.m_nChannels, std::max(count, 0), [&](int trace) {
        record.m_NoiseLevels[trace] = 0;
        if (count < 2)
            return;
        std::vector<float> window(count);
        lowCut.Apply(std::as_const(record).GetTraceData(trace).subspan(first, count), window);
        record.m_NoiseLevels[trace] = static_cast<float>(Rms(window) * record.m_ScaleFactors[trace]);
    });
}

std::string Cell(const std::string& text)
{
    return fmt::format("{:^{}}|", text, kCellWidth);
}

void PostNoiseTest(const CSeisData& record, std::span<const int> shown, const CParams& params)
{
    const std::string survey = GetPathFileName(params.m_LogFileName);
    const std::tm time = record.GetLocalTime();
    FormatLogMessage("Noise Test (File Number: %d)\n", record.m_nFileNumber);
    FormatLogMessage("Survey: %s\n", survey.substr(0, survey.find('.')));
    FormatLogMessage("Line Number: %d\n", params.m_iLineNumber);
    PostLogLine(FormatTime("Date: %m/%d/%Y\n", time));
    FormatLogMessage("Time: %s.%.2d\n", FormatTime("%H:%M:%S", time), record.m_nTimeStampMs / 10);

    const std::string rule = "|" + std::string(108, '-') + "|";
    while (!shown.empty()) {
        std::string channels = "|Channel     |";
        std::string gains = "|Preamp (dB) |";
        std::string levels = "|Noise (\265bar)|";
        const auto row = shown.first(std::min(shown.size(), kCellsPerRow));
        for (const int trace : row) {
            channels += Cell(std::to_string(record.GetChannelNumber(trace)));
            gains += Cell(std::to_string(record.m_PreampGainsDb[trace]));
            levels += Cell(fmt::sprintf("%.3f", NoiseInMicrobar(record, trace, params)));
        }
        for (const std::string& line : {rule, channels, rule, gains, rule, levels, rule, std::string(" ")})
            PostLogLine(line + "\n");
        shown = shown.subspan(row.size());
    }
}

void PostNoisyChannels(const CSeisData& record, std::span<const int> shown, int fileNumber, const CParams& params)
{
    std::vector<std::string> lines;
    for (const int trace : shown) {
        const double noise = NoiseInMicrobar(record, trace, params);
        if (!(noise > params.m_fNoisePeakThresholdInMicroBar))
            continue;
        if (lines.empty() || lines.back().size() >= kPeakLineLength)
            lines.emplace_back("--- ");
        lines.back() += fmt::sprintf("Ch%2d= %5.3f, ", record.GetChannelNumber(trace), noise);
    }
    if (!lines.empty())
        FormatLogMessage("--- Peak RMS in \265bar for file %d:\n", fileNumber);
    for (const std::string& line : lines)
        FormatLogMessage("%s\n", TrimRight(line, " ,"));
}

} // namespace

std::vector<int> NoiseWindowTraces(const CSeisData& record, const CParams& params)
{
    CTraceTypeDisp kinds = params.m_TraceTypeNoiseDisp;
    const int step = std::max(kinds.m_iDisplayEveryNthTrace, 1);
    kinds.SetEveryNthTrace(1, 1);

    std::vector<int> traces;
    for (int trace = 0; trace < record.m_nChannels; ++trace) {
        const int channel = record.GetChannelNumber(trace);
        if (channel >= params.m_uiNoiseMinChannel && channel <= params.m_uiNoiseMaxChannel &&
            kinds.IsChannelDisplayed(channel, record.m_ChannelFlags[trace]) &&
            (!record.IsSeismicChannel(trace) || (trace + 1) % step == 0))
            traces.push_back(trace);
    }
    return traces;
}

double NoiseInMicrobar(const CSeisData& record, int trace, const CParams& params)
{
    const double sensitivity = params.m_fHydroPhoneSensitivityMilliVoltPerMicroBar;
    return sensitivity > 0 ? record.m_NoiseLevels[trace] / sensitivity : 0;
}

void WriteNoiseTestReport(CSeisData& record, int fileNumber, const CParams& params)
{
    const auto lock = record.Lock();
    const bool noiseTest = record.m_bNoiseTest;
    const int first = noiseTest ? 0 : record.TimeToSample(params.m_fNoiseRmsStartTime);
    const int end = noiseTest ? record.m_nSamples : record.TimeToSample(params.m_fNoiseRmsEndTime);
    MeasureNoiseLevels(record, first, std::min(end, record.AllocatedSamples()) - first, params.m_fNoiseLowCutFilter);

    // A noise test keeps its average in millivolts, and no largest value.
    const std::vector<int> shown = NoiseWindowTraces(record, params);
    record.m_lfAverageNoise = record.m_lfLargestNoise = 0;
    for (const int trace : shown) {
        const double noise = noiseTest ? record.m_NoiseLevels[trace] : NoiseInMicrobar(record, trace, params);
        record.m_lfAverageNoise += noise / static_cast<double>(shown.size());
        if (!noiseTest)
            record.m_lfLargestNoise = std::max(record.m_lfLargestNoise, noise);
    }

    if (noiseTest)
        PostNoiseTest(record, shown, params);
    else if (params.m_bDisplayNoiseToLogFile)
        PostNoisyChannels(record, shown, fileNumber, params);
}
