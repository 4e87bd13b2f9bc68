// The analysis script's language, and its commands that measure nothing.

#include "core/files/file_helpers.h"
#include "core/operator/messages.h"
#include "diagnostics/instrument/analysis/analysis_words.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "diagnostics/instrument/script/channel_list.h"
#include "diagnostics/instrument/script/filter_name.h"
#include "model/config/init_info.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr std::string_view kAnalysisVersion = "( 5.06 )";

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Millivolts per count of each preamp gain.
struct PreampGain {
    std::string_view word;
    int db;
    float scale;
};
constexpr std::array<PreampGain, 3> kPreampGains{
    {{"36", 36, 4.2704e-05f}, {"24", 24, 0.00016985f}, {"12", 12, 0.00067536f}}};
constexpr float kNoGainScale = 0.0026974f;

} // namespace

const std::vector<CTestAnalysis::Keyword>& CTestAnalysis::Keywords()
{
    // In the order of matching: a line that begins with a keyword is its command, so TESTER is a TEST line.
    static const std::vector<Keyword> keywords{
        {"TITLE", &CTestAnalysis::OnTitle},
        {"TEST", &CTestAnalysis::OnTest},
        {"ACQ_PARMS", &CTestAnalysis::OnAcqParms},
        {"ACTIVE_CHANNELS", &CTestAnalysis::OnActiveChannels},
        {"SIGNAL_TYPE", &CTestAnalysis::OnSignalType},
        {"FILE", &CTestAnalysis::OnFile},
        {"ACQ_MODE", &CTestAnalysis::OnAccept},
        {"DRIVE", &CTestAnalysis::OnDrive},
        {"ANALYSIS TIMING", &CTestAnalysis::OnTiming},
        {"ANALYSIS DO_FFT", &CTestAnalysis::OnDoFft},
        {"ANALYSIS DO_WINDOWFFT", &CTestAnalysis::OnDoWindowFft},
        {"ANALYSIS DUMP_FFT", &CTestAnalysis::OnDumpFft},
        {"ANALYSIS COMMON_REJECT", &CTestAnalysis::OnCommonReject},
        {"ANALYSIS CROSS_TALK", &CTestAnalysis::OnCrossTalk},
        {"ANALYSIS DYNAMIC_RANGE", &CTestAnalysis::OnDynamicRange},
        {"ANALYSIS LOW_CUT", &CTestAnalysis::OnLowCut},
        {"ANALYSIS HIGH_CUT", &CTestAnalysis::OnHighCut},
        {"ANALYSIS NOTCH", &CTestAnalysis::OnNotch},
        {"ANALYSIS GAIN", &CTestAnalysis::OnGain},
        {"ANALYSIS PHASE", &CTestAnalysis::OnPhase},
        {"ANALYSIS HARMONIC_DISTORTION", &CTestAnalysis::OnHarmonicDistortion},
        {"ANALYSIS NOISE", &CTestAnalysis::OnNoise},
        {"ANALYSIS BOUNCEFIT", &CTestAnalysis::OnBounceFit},
        {"ANALYSIS PHONE_FIT", &CTestAnalysis::OnPhoneFit},
        {"ANALYSIS LINE_RESISTANCE", &CTestAnalysis::OnLineResistance},
        {"ANALYSIS PHONE_FREQUENCY", &CTestAnalysis::OnPhoneFrequency},
        {"ANALYSIS IMPEDANCE", &CTestAnalysis::OnImpedance},
        {"ANALYSIS CABLE_LEAKAGE", &CTestAnalysis::OnCableLeakage},
        {"ANALYSIS DSP_COEF", &CTestAnalysis::OnDspCoef},
        {"ANALYSIS TRIG_TBL", &CTestAnalysis::OnTrigTbl},
        {"LINE_FREQ", &CTestAnalysis::OnLineFreq},
        {"REM", &CTestAnalysis::OnAccept},
        {"PAUSE", &CTestAnalysis::OnAccept},
        {"\r", &CTestAnalysis::OnAccept},
        {"\n", &CTestAnalysis::OnAccept},
        {"SETUP", &CTestAnalysis::OnSetup},
        {"INTERNAL", &CTestAnalysis::OnInternal},
        {"DEBUG", &CTestAnalysis::OnAccept},
        {"INTERPOLATION", &CTestAnalysis::OnInterpolation},
        {"ADC_HIGH_PASS_FILTER", &CTestAnalysis::OnAdcHighPass},
        {"CONNECT_INPUT", &CTestAnalysis::OnConnectInput},
        {"TERMINATION_FLAG", &CTestAnalysis::OnTerminationFlag},
    };
    return keywords;
}

bool CTestAnalysis::DispatchLine(std::string_view line)
{
    for (const Keyword& keyword : Keywords()) {
        if (!line.starts_with(keyword.word))
            continue;
        m_bLineJudged = false;
        const bool accepted = (this->*keyword.handler)(line);
        if (!accepted || m_driver.IsAborted())
            return accepted;
        if (m_bLineJudged) {
            ++m_nAnalysedLines;
            return true;
        }
        // The spectra and their dump judge no channel, nor a CABLE_LEAKAGE line that stored the reference of the
        // next one. Any other analysis that gave no verdict had no limit that could fail.
        const std::string_view word = keyword.word;
        const bool storedReference = word == "ANALYSIS CABLE_LEAKAGE" && m_leakageReference;
        if (word.starts_with("ANALYSIS ") && !word.starts_with("ANALYSIS DO_") &&
            !word.starts_with("ANALYSIS DUMP_FFT") && !storedReference && !m_bLineFailed)
            LogLine(fmt::sprintf("*** NO LIMIT OF %s CAN FAIL: IT JUDGED NO CHANNEL\n", word));
        return true;
    }
    LogLine("*** INVALID TEST IN ANALYSIS SCRIPT FILE\n");
    return false;
}

bool CTestAnalysis::OnAccept(std::string_view)
{
    return true;
}

void CTestAnalysis::ResetActiveChannels()
{
    m_active.reset();
    for (int channel = std::max(m_nFirstChannel, 1); channel <= std::min(m_nLastChannel, kMaxChannels); ++channel)
        m_active.set(static_cast<std::size_t>(channel - 1));
}

bool CTestAnalysis::OnTitle(std::string_view line)
{
    const std::tm now = LocalNow();
    WriteLong(fmt::sprintf("#date %s\n", FormatTime("%d/%b/%y", now)));
    WriteLong(fmt::sprintf("#time %s\n", FormatTime("%H:%M:%S", now)));
    m_dateSuffix = FormatTime(".%d_%b_%y", now);
    m_timeSuffix = FormatTime(".%H_%M_%S", now);
    WriteLong(fmt::sprintf("#survey %s\n", SurveyName()));
    Echo(line);

    const bool reanalysis = m_driver.IsReanalysis();
    const std::string tested = reanalysis
                                   ? std::string("RE-ANALYSIS. SEE BELOW FOR TESTED CHANNELS\n")
                                   : fmt::sprintf("TOTAL %d OUT OF %d CHANNELS TESTED\n", m_systems.testedChannels,
                                                  m_services.system.GetTotalChannels());
    std::vector<std::string> systems;
    if (m_systems.IsInternal() && !reanalysis) {
        systems.push_back(fmt::sprintf("INTERNAL TEST SYSTEM  Analysis Version %s\n", kAnalysisVersion));
        m_bInternal = true;
    }
    for (std::size_t i = 0; i < m_systems.systems.size(); ++i) {
        const TestSystemInfo& box = m_systems.systems[i];
        systems.push_back(fmt::sprintf("HALVORN SEISMIC TEST SYSTEM %d Version %s %s            %X    %d\n", i + 1,
                                       box.version.substr(0, 80), kAnalysisVersion, box.configuration,
                                       box.extraAttempts));
    }
    const std::string specification =
        fmt::sprintf("LINE TEST REPORT TO SPECIFICATIONS OF %s\n", m_params.m_CableParams.m_CableName);
    const std::string date =
        fmt::sprintf("DATE: %s   TIME: %s\n", FormatTime("%d/%b/%y", now), FormatTime("%H:%M:%S", now));
    // Only a frequency above 0 is rejected; the analyses refuse one that is no number.
    const std::string lineFrequency =
        m_fLineFrequency > 0 && std::isfinite(m_fLineFrequency)
            ? fmt::sprintf("%.0fHz power line frequencies rejected\n", std::round(m_fLineFrequency))
            : std::string("no power line frequencies rejected\n");

    WriteReportLine("\n");
    for (const std::string& text : {specification, date, tested})
        WriteReportLine(text);
    for (const std::string& text : systems)
        WriteLong(text);
    WriteLong(lineFrequency);
    WriteLong("*** indicates channels out of specification\n");
    WriteReportLine("\n");
    WriteReportLine(line);
    return true;
}

std::string CTestAnalysis::SurveyName() const
{
    return m_params.m_LogFileTitle.empty() ? GetPathFileName(m_params.m_LogFileName) : m_params.m_LogFileTitle;
}

bool CTestAnalysis::OnTest(std::string_view line)
{
    const std::string_view text = TrimRight(line, "\r\n");
    const ScriptWords words(text);
    const std::string_view series = words.Word(1);
    const std::string_view name = words.RestAfter(1);
    EndTest();
    m_bInTest = true;
    m_bTestConcluded = false;
    WriteLong(fmt::sprintf("# TEST %s \"%s\"\n", series, name));
    WriteLong(fmt::sprintf("#ser %s\n", series));
    WriteLong(fmt::sprintf("#name \"%s\"\n", name));
    WriteReportLine("\n");
    WriteLong(std::string(78, '-') + "\n");
    WriteReportLine(line);
    m_driver.SetProgressCaption(text);

    m_bLineFailed = false;
    m_bPairedRecord = false;
    m_bNewTest = true;
    ReleaseRecords();
    // A leakage reference measures the lines of its own test alone.
    m_leakageReference.reset();
    ResetActiveChannels();
    m_nInterpolation = -1;
    return true;
}

bool CTestAnalysis::OnSetup(std::string_view line)
{
    Echo(line);
    if (!m_driver.IsReanalysis()) {
        m_bInternal = m_bInternal || m_systems.IsInternal();
        return true;
    }
    const ScriptWords words(line);
    if (words.Count() < 4) {
        LogLine("*** INVALID SETUP LINE IN ANALYSIS SCRIPT FILE\n");
        return false;
    }
    const int tested = LeadingInt(words.Word(1));
    const int systems = LeadingInt(words.Word(2));
    const int channels = LeadingInt(words.Word(3));
    // What no system can be would stand in the report as its count of tested channels.
    if (tested < 1 || tested > kMaxChannels || systems < 0 || channels < 1 || channels > kMaxChannels) {
        LogLine("*** INVALID SETUP LINE IN ANALYSIS SCRIPT FILE - VALUES OUT OF RANGE\n");
        return false;
    }
    m_bInternal = systems == 0;
    // The records tell nothing of the boxes: test system 1 stands for all of them, over the channels of the largest.
    m_systems = {};
    m_systems.testedChannels = tested;
    m_systems.largestSystemChannels = channels;
    if (systems > 0)
        m_systems.systems.push_back({.firstChannel = 1, .lastChannel = channels, .testedChannels = channels});
    WriteReportLine(fmt::sprintf("TOTAL %d OUT OF %d CHANNELS TESTED\n", tested, m_services.system.GetTotalChannels()));
    if (m_bInternal)
        WriteReportLine(fmt::sprintf("INTERNAL TEST SYSTEM  Analysis Version %s\n", kAnalysisVersion));
    return true;
}

bool CTestAnalysis::OnAcqParms(std::string_view line)
{
    const ScriptWords words(line);
    WriteLong("# ACQ_PARMS");
    for (int i = 1; i <= 3; ++i)
        WriteLong(fmt::sprintf(" %s", words.Word(i)));

    std::vector<std::string> catalogue;
    for (const CFilterInfo& filter : m_services.system.m_Filters)
        catalogue.push_back(filter.m_strName);
    std::string_view cursor = TrimLeft(words.RestAfter(3), " \t");
    const std::string_view filters = cursor;
    if (!ParseFilterName(cursor, catalogue) || !ParseFilterName(cursor, catalogue)) {
        WriteLong("\n");
        LogLine("*** ERROR WHILE PARSING FILTER STRING IN ANALYSIS SCRIPT FILE\n");
        return false;
    }
    const std::string_view gain = TrimRight(cursor, "\r\n");
    WriteLong(fmt::sprintf(" \"%s\" %s\n", TrimRight(filters.substr(0, filters.size() - cursor.size()), " \t"), gain));

    const auto preamp =
        std::ranges::find_if(kPreampGains, [&](const PreampGain& g) { return gain.starts_with(g.word); });
    m_nPreampGainDb = preamp != kPreampGains.end() ? preamp->db : 0;
    m_fGainScale = preamp != kPreampGains.end() ? preamp->scale : kNoGainScale;
    return true;
}

bool CTestAnalysis::OnActiveChannels(std::string_view line)
{
    Echo(line);
    const auto list = ParseChannelList(TrimLeft(line.substr(std::string_view("ACTIVE_CHANNELS").size()), " \t"));
    if (!list) {
        LogLine("*** INVALID TEST IN ANALYSIS SCRIPT FILE\n");
        return false;
    }
    for (int channel = 1; channel <= kMaxChannels; ++channel)
        m_active[static_cast<std::size_t>(channel - 1)] =
            channel >= m_nFirstChannel && channel <= m_nLastChannel && list->Has(channel);
    return true;
}

bool CTestAnalysis::OnSignalType(std::string_view line)
{
    Echo(line);
    WriteLong("\n");
    WriteLong(line);
    const ScriptWords words(line);
    const std::string_view form = words.Word(1);
    auto value = [&](int index) { return static_cast<float>(LeadingDouble(words.Word(index))); };
    auto invalid = [&] {
        LogLine("*** INVALID SIGNAL_TYPE LINE IN ANALYSIS SCRIPT FILE\n");
        return false;
    };
    if (form == "SINE") {
        if (words.Count() < 5)
            return invalid();
        m_signalLine = {.pulseDelayMs = m_signalLine.pulseDelayMs, .amplitude = value(3), .frequency = value(2)};
        m_fSourceResistance = value(4);
        m_fSourceLoad = words.Count() > 5 ? value(5) : 0;
    } else if (form == "PULSE") {
        if (words.Count() < 5)
            return invalid();
        m_signalLine = {.pulseDelayMs = value(3), .amplitude = value(4), .frequency = m_signalLine.frequency};
        m_fSourceResistance = words.Count() > 5 ? value(5) : 0;
        m_fSourceLoad = words.Count() > 6 ? value(6) : 0;
    } else if (form == "BOUNCE") {
        if (words.Count() > 2)
            m_fBounceAmplitude = value(2);
        if (words.Count() > 3)
            m_bInternal = LeadingInt(words.Word(3)) != 0;
    } else {
        LogLine("*** INVALID SIGNAL TYPE\n");
        return false;
    }
    m_signal = m_signalLine;
    return true;
}

bool CTestAnalysis::OnDrive(std::string_view line)
{
    Echo(line);
    const ScriptWords words(line);
    const std::string_view method = words.Word(1);
    m_bDrivesOutputs = method == "OUT";
    if (method == "DIFF" || method == "IN" || method == "NONE") {
        m_bCommonMode = false;
    } else if (method == "COMMON") {
        m_bCommonMode = true;
    } else if (method == "OUT") {
        m_bCommonMode = false;
        const std::string_view phones = words.Word(2);
        m_nPhoneMask = phones == "ODD" ? 5 : phones == "EVEN" ? 10 : phones == "ALL" ? 15 : LeadingInt(phones);
        WriteLong(fmt::sprintf("#head GEOPHONE SPEC:,\"%s\"\n", m_params.m_CableParams.m_CableName));
    } else {
        SendMessageBox("INVALID DRIVEN METHOD");
        return false;
    }

    m_driven.fill(0);
    const auto list = ParseChannelList(method == "NONE" ? words.RestAfter(0) : words.RestAfter(1));
    if (!list) {
        LogLine("*** INVALID DRIVE LINE IN ANALYSIS SCRIPT FILE\n");
        return false;
    }
    for (int channel = 1; channel <= kMaxChannels; ++channel)
        m_driven[static_cast<std::size_t>(channel - 1)] = list->Has(channel);

    const std::string_view phones = words.Word(2);
    if (method == "OUT" && (phones == "ODD" || phones == "EVEN") && m_bInternal && !m_driver.IsReanalysis()) {
        // The oscillator boards drive every other input of each board, counted on the board itself.
        m_driven.fill(0);
        const CInitInfo& system = m_services.system;
        int systemChannel = 0;
        for (int board = 0; board < system.GetTotalBoards(); ++board) {
            const int channels = system.GetBoardChannelCount(board);
            for (int position = 0; position < channels; ++position, ++systemChannel) {
                if ((position % 2 == 0) != (phones == "ODD"))
                    continue;
                const int channel = system.GetPositionOfBoardChannel(systemChannel + 1);
                if (channel >= 1 && channel <= kMaxChannels && !IsExcluded(channel))
                    m_driven[static_cast<std::size_t>(channel - 1)] = 1;
            }
        }
    }
    return true;
}

bool CTestAnalysis::OnConnectInput(std::string_view line)
{
    Echo(line);
    const ScriptWords words(line);
    const std::string_view mode = words.Word(1);
    if (mode.empty()) {
        LogLine("*** INVALID CONNECT_INPUT LINE IN ANALYSIS SCRIPT FILE\n");
        return false;
    }
    if (mode == "EXTERNAL" || mode == "INTERNAL") {
        m_nConnectMode = mode == "EXTERNAL" ? 1 : 0;
        m_nConnectParity = -1;
    } else if (mode == "ODD" || mode == "EVEN") {
        m_nConnectParity = mode == "ODD" ? 1 : 0;
        m_nConnectMode = -1;
    } else {
        LogLine("*** INVALID ANALYSIS CONNECT_INPUT LINE IN ANALYSIS SCRIPT FILE\n");
        return false;
    }
    m_driven.fill(0);
    if (const auto list = ParseChannelList(words.RestAfter(0)))
        for (int channel = 1; channel <= kMaxChannels; ++channel)
            m_driven[static_cast<std::size_t>(channel - 1)] = list->Has(channel);
    return true;
}

bool CTestAnalysis::OnInternal(std::string_view line)
{
    Echo(line);
    m_bInternal = true;
    return true;
}

bool CTestAnalysis::OnInterpolation(std::string_view line)
{
    Echo(line);
    const ScriptWords words(line);
    if (words.Count() > 1)
        m_nInterpolation = std::clamp(LeadingInt(words.Word(1)), -1, 3);
    return true;
}

bool CTestAnalysis::OnAdcHighPass(std::string_view line)
{
    Echo(line);
    const std::string_view word = ScriptWords(line).Word(1);
    m_bAdcHighPass = word == "ON" || word == "on";
    if (m_bAdcHighPass) {
        WriteLong("HIGH PASS ADC FILTER IS ON\n");
        WriteShort("HIGH PASS ADC FILTER IS ON\n");
    }
    return true;
}

bool CTestAnalysis::OnLineFreq(std::string_view line)
{
    Echo(line);
    const ScriptWords words(line);
    if (words.Count() < 2)
        return true;
    // 0 rejects no power line; what is not a frequency would stand in the report's head as one.
    const auto frequency = static_cast<float>(LeadingDouble(words.Word(1)));
    if (!std::isfinite(frequency) || frequency < 0) {
        LogLine(fmt::sprintf("*** INVALID LINE_FREQ LINE IN ANALYSIS SCRIPT FILE - %s IS NO POWER LINE FREQUENCY\n",
                             words.Word(1)));
        return false;
    }
    m_fLineFrequency = frequency;
    return true;
}

bool CTestAnalysis::OnTerminationFlag(std::string_view line)
{
    Echo(line);
    return true;
}

bool CTestAnalysis::IsExcluded(int channel) const
{
    return channel < 1 || channel > kMaxChannels ||
           m_params.m_iChanlMode[static_cast<std::size_t>(channel - 1)] != ChannelMode::Data;
}
