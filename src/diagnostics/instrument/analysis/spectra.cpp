// The spectra of a test record: DO_FFT, DO_WINDOWFFT and DUMP_FFT, and the peak searches of the measurements.

#include "core/files/file_helpers.h"
#include "core/operator/messages.h"
#include "diagnostics/instrument/analysis/analysis_words.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "diagnostics/instrument/reports/report_files.h"
#include "numeric/fft.h"
#include "numeric/spectral_peaks.h"
#include "numeric/spectrum.h"
#include "platform/drives.h"
#include "platform/text.h"

#include <algorithm>

bool CTestAnalysis::HaveRecord(std::string_view what)
{
    if (m_record)
        return true;
    LogLine(fmt::sprintf("*** NO TEST RECORD FOR %s: A FILE LINE MUST READ ONE FIRST\n", what));
    return false;
}

bool CTestAnalysis::LongEnough(std::string_view what, int leastSamples)
{
    if (m_nSamples >= leastSamples && m_nFftLength >= kLeastFftSamples)
        return true;
    LogLine(fmt::sprintf("*** RECORD OF %d SAMPLES TOO SHORT FOR ANALYSIS %s, WHICH NEEDS %d\n", m_nSamples, what,
                         leastSamples));
    return false;
}

bool CTestAnalysis::SpectraCoverActiveChannels(std::string_view what)
{
    // The transform leaves the traces of inactive channels as they were read: no spectrum of theirs is there.
    if ((m_active & ~m_spectraChannels).none())
        return true;
    LogLine(fmt::sprintf("*** NO SPECTRA OF THE ACTIVE CHANNELS FOR %s: A DO_FFT OR DO_WINDOWFFT LINE MUST COMPUTE "
                         "THEM AFTER THE ACTIVE_CHANNELS LINE\n",
                         what));
    return false;
}

bool CTestAnalysis::HaveSpectra(std::string_view what, int leastSamples)
{
    if (!HaveRecord(what) || !LongEnough(what, leastSamples))
        return false;
    if (!m_bSpectraValid) {
        LogLine(fmt::sprintf("*** NO SPECTRA FOR %s: A DO_FFT OR DO_WINDOWFFT LINE MUST COMPUTE THEM FIRST\n", what));
        return false;
    }
    return SpectraCoverActiveChannels(what);
}

int CTestAnalysis::ChannelOf(int trace) const
{
    return m_record ? m_record->GetChannelNumber(trace) : 0;
}

void CTestAnalysis::FftAll(CSeisData& target, const float* window)
{
    const auto length = static_cast<std::size_t>(m_nFftLength);
    for (int trace = 0; trace < m_nTraces; ++trace) {
        const int channel = ChannelOf(trace);
        if (channel < 1 || channel > kMaxChannels || !m_active[static_cast<std::size_t>(channel - 1)])
            continue;
        const std::span<const float> samples = std::as_const(*m_record).GetTraceData(trace);
        const std::span<float> data = target.TraceBuffer(trace).first(length);
        const std::size_t copied = std::min(samples.size(), length);
        std::copy_n(samples.begin(), copied, data.begin());
        std::fill(data.begin() + static_cast<std::ptrdiff_t>(copied), data.end(), 0.0f);
        if (window)
            ApplyTaper(data, std::span(window, length / 2));
        RealFft(data, FftDirection::Forward);
        data[1] = 0;
    }
}

bool CTestAnalysis::PrepareFft(std::string_view line, bool windowed)
{
    Echo(line);
    Status(windowed ? "Doing Windowed FFT..." : "Doing FFT...");
    const std::string_view keyword = windowed ? "DO_WINDOWFFT" : "DO_FFT";
    if (!HaveRecord(keyword) || !LongEnough(keyword, kLeastFftSamples))
        return false;
    if (!m_fftRecord) {
        m_fftRecord = m_services.pool.AllocateDataElement(InUse::kTestDriver);
        if (!m_fftRecord) {
            LogLine("*** CANNOT FIND EMPTY DATA ELEMENT FOR FFT DATA\n");
            return false;
        }
        // A spectrum takes as many values as its transform has points.
        if (m_nFftLength > m_fftRecord->AllocatedSamples()) {
            LogLine(fmt::sprintf("*** CANNOT PERFORM FFT!  RECORD LENGTH %d EXCEEDS THE LIMITS %d\n", m_nFftLength,
                                 m_fftRecord->AllocatedSamples()));
            m_fftRecord.Release();
            return false;
        }
        if (!m_record->CopyTo(*m_fftRecord)) {
            LogLine("*** CANNOT COPY DATA HEADER TO FFT DATA HEADER\n");
            m_fftRecord.Release();
            return false;
        }
    }
    if (windowed) {
        std::vector<float> window(static_cast<std::size_t>(m_nFftLength / 2));
        m_fAmplitudeNorm = ComputeNuttallWindow(m_nFftLength, window);
        FftAll(*m_fftRecord, window.data());
    } else {
        m_fAmplitudeNorm = 1;
        FftAll(*m_fftRecord, nullptr);
        m_bFftDone = true;
    }
    m_spectrum.assign(static_cast<std::size_t>(m_nFftLength / 2), 0.0f);
    m_bSpectraValid = true;
    m_spectraChannels = m_active;
    return true;
}

bool CTestAnalysis::OnDoFft(std::string_view line)
{
    return PrepareFft(line, false);
}

bool CTestAnalysis::OnDoWindowFft(std::string_view line)
{
    return PrepareFft(line, true);
}

bool CTestAnalysis::OnDumpFft(std::string_view line)
{
    Echo(line);
    Status("Dumping FFT to a File...");
    WriteLong("\n");
    const ScriptWords words(line);
    auto finish = [&](bool saved) { WriteLong(PadPassFailLine(line, saved ? "FILE SAVED\n" : "FILE NOT SAVED\n")); };
    if (words.Count() < 4) {
        LogLine("*** INVALID ANALYSIS DUMP_FFT LINE IN ANALYSIS SCRIPT FILE\n");
        finish(false);
        return false;
    }
    const int channel = LeadingInt(words.Word(2));
    if (channel > m_nLastChannel) {
        LogLine("*** INVALID ANALYSIS DUMP_FFT LINE IN ANALYSIS SCRIPT FILE - CHANNEL NUMBER OUT OF RANGE\n");
        finish(false);
        return false;
    }
    // The file goes into TestResults and nowhere else.
    if (!IsPlainFileName(words.Word(3))) {
        LogLine(fmt::sprintf("*** INVALID FILE NAME %s IN ANALYSIS DUMP_FFT LINE\n", words.Word(3)));
        finish(false);
        return false;
    }
    if (const std::optional<std::string> refused = WhyNotDumpTo(words.Word(3))) {
        LogLine(fmt::sprintf("*** INVALID ANALYSIS DUMP_FFT LINE IN ANALYSIS SCRIPT FILE - %s\n", *refused));
        finish(false);
        return false;
    }
    if (!HaveSpectra("DUMP_FFT", kLeastFftSamples)) {
        finish(false);
        return false;
    }
    finish(DumpFft(channel, words.Word(3)));
    return true;
}

bool CTestAnalysis::IsRunFile(std::string_view name) const
{
    // Names are matched as the drive table matches them, without regard to case.
    // A record, whatever its title, and one that a cut left under its temporary name.
    std::string_view record = name;
    if (EndsWithNoCase(record, ".partial"))
        record.remove_suffix(std::string_view(".partial").size());
    if (std::ranges::any_of(std::array{".DAT", ".SG2", ".SGD", ".SGY"},
                            [&](std::string_view extension) { return EndsWithNoCase(record, extension); }))
        return true;
    // Every run's CSV report is named after its survey log, with ".test" and the run's date and time.
    if (EndsWithNoCase(name, ".csv") && ToUpper(name).find(".TEST.") != std::string::npos)
        return true;
    std::vector<std::string> runFiles = {GetPathFileName(m_driver.AnalysisScriptPath()),
                                         "LONG.RPT",
                                         "SHORT.RPT",
                                         "LONGLN.RPT",
                                         "SHORTLN.RPT",
                                         "LONG.TMP",
                                         "LONGLN.TMP",
                                         std::string(kReportIndexName),
                                         CsvReportName(SurveyName(), m_dateSuffix, m_timeSuffix)};
    // The index names the CSV reports of earlier runs too, whatever their surveys' logs were called.
    std::ranges::move(IndexedReportNames(TestResultsFolder() / kReportIndexName), std::back_inserter(runFiles));
    return std::ranges::any_of(runFiles, [&](const std::string& file) { return EqualNoCase(name, file); });
}

std::optional<std::string> CTestAnalysis::WhyNotDumpTo(std::string_view name) const
{
    if (IsRunFile(name))
        return fmt::sprintf("FILE %s IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN", name);
    // The dump takes the place of what is under the name, and never writes through it into another file.
    const std::filesystem::path path = DumpPath(name);
    std::error_code unknown;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, unknown);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (std::filesystem::is_symlink(status) ||
        (std::filesystem::is_regular_file(status) && std::filesystem::hard_link_count(path, unknown) != 1))
        return fmt::sprintf("FILE %s IS A LINK", name);
    if (!std::filesystem::is_regular_file(status))
        return fmt::sprintf("%s IS NO PLAIN FILE", name);
    return std::nullopt;
}

std::filesystem::path CTestAnalysis::DumpPath(std::string_view name) const
{
    return ResolvePath(m_services.paramsFolder + "\\TestResults\\" + std::string(name));
}

bool CTestAnalysis::DumpFft(int channel, std::string_view name)
{
    // The transform leaves an inactive channel's trace as it was read, which is no spectrum.
    const int trace = m_fftRecord->FindTrace(channel);
    if (trace < 0 || channel < 1 || channel > kMaxChannels ||
        !m_spectraChannels[static_cast<std::size_t>(channel - 1)]) {
        SendMessageBox("CANNOT FIND EXPECTED CHANNEL TO DUMP FFT");
        return false;
    }
    const std::span<const float> spectrum = m_fftRecord->TraceBuffer(trace);
    const float factor = m_fAmplitudeNorm / static_cast<float>(m_nFftLength / 2) * m_fftRecord->m_ScaleFactors[trace];
    std::string text;
    for (int bin = 0; bin < m_nFftLength / 2; ++bin) {
        const float re = spectrum[2 * bin], im = bin == 0 ? 0 : spectrum[2 * bin + 1];
        text += fmt::sprintf("%10.5f %20.7e %20.7e\n", bin * m_fFrequencyStep, factor * re, factor * im);
    }
    // Written aside and renamed over the name, so that a dump that fails leaves what was there.
    if (ReplaceFile(DumpPath(name), AsBytes(text))) {
        SendMessageBox("UNABLE TO OPEN FILE TO DUMP FFT");
        return false;
    }
    return true;
}

std::span<float> CTestAnalysis::LoadSpectrum(int trace)
{
    const std::span<const float> pairs = m_fftRecord->TraceBuffer(trace).first(static_cast<std::size_t>(m_nFftLength));
    Magnitudes(pairs, m_spectrum);
    return m_spectrum;
}

float CTestAnalysis::ToMillivolts(int trace, float magnitude) const
{
    return m_fftRecord->m_ScaleFactors[static_cast<std::size_t>(trace)] * m_fAmplitudeNorm * magnitude /
           static_cast<float>(m_nFftLength / 2);
}

CTestAnalysis::Peak CTestAnalysis::FindPeak(std::span<const float> spectrum, int start, int end, int mode) const
{
    // An INTERPOLATION line chooses the refinement of every peak of its test.
    const int chosen = m_nInterpolation != -1 ? m_nInterpolation : mode;
    const SpectralPeak peak = ::FindPeak(spectrum, start, end, static_cast<PeakInterpolation>(chosen));
    return {peak.position, peak.amplitude};
}

CTestAnalysis::Peak CTestAnalysis::FindPeakNear(std::span<const float> spectrum, float frequency, float tolerance) const
{
    const int chosen = m_nInterpolation != -1 ? m_nInterpolation : static_cast<int>(PeakInterpolation::Nuttall);
    const SpectralPeak peak =
        ::FindPeakNear(spectrum, frequency, tolerance, m_fFrequencyStep, static_cast<PeakInterpolation>(chosen));
    return {peak.position, peak.amplitude};
}

float CTestAnalysis::LevelAt(std::span<const float> spectrum, float frequency, float tolerance) const
{
    return FindPeakNear(spectrum, frequency, tolerance).amplitude;
}
