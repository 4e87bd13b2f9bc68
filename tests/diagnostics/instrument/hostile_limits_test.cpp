// Limits and test lines that give the analysis nothing to judge. Each test of the script either is refused with its
// message, and skipped, or fails by its channels; none is PASSED, and the run's records and script stay as they were.

#include "analysis_fixture.h"
#include "sim/boards/physics/bounce.h"
#include "storage/formats/record_files.h"
#include "support/records/test_records.h"

#include <functional>
#include <map>
#include <sstream>

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

namespace {

struct HostileCase {
    std::string lines;   // the test, after its TEST line
    std::string message; // what a line of the survey log holds
    // Refused and skipped, or judged: then the number of its lines that fail by their channels.
    bool skipped = true;
    int failedLines = 0;
};

// The generated record 1 with its windowed spectra, under a sine that it holds.
const std::string kSpectra = "SIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL\nFILE 1\nANALYSIS DO_WINDOWFFT\n";

std::string WithSine(std::string_view frequency, std::string_view lines)
{
    return fmt::format("SIGNAL_TYPE SINE {} 100 0\nDRIVE DIFF ALL\nFILE 1\nANALYSIS DO_FFT\n{}", frequency, lines);
}

// A spread of sound 14 Hz geophones, bounced at 5 V, as record `fileNumber`.
void SaveBounceRecord(int fileNumber)
{
    constexpr sim::Geophone kPhone{.frequency = 14, .damping = 0.6, .resistance = 1000, .sensitivity = 0.4, .mass = 9};
    std::vector<sim::Trace> traces;
    for (int channel = 1; channel <= kTestChannels; ++channel)
        traces.push_back(sim::BounceTrace({.drive = 5}, {.phone = kPhone}, {}, channel));
    auto record =
        MakeTestRecord(kTestChannels, 4000, 250'000, [&](int trace, int sample) { return traces[trace][sample]; });
    record->m_fileType = FileType::Seg2;
    std::ranges::fill(record->m_ScaleFactors, 1.0f);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*record, "C:\\QV\\TestResults", fileNumber, segY).Ok());
}

// A sine of 31.25 Hz and 100 mV on every channel but `weak`, at half of it, as record `fileNumber`; `channel` numbers
// each trace.
void SaveSineRecord(int fileNumber, int channels, int weak, const std::function<int(int trace)>& channel)
{
    auto record = MakeTestRecord(channels, 4096, 250'000, [&](int trace, int sample) {
        return static_cast<float>((trace + 1 == weak ? 50 : 100) * std::sin(2 * M_PI * 31.25 * sample / 4000));
    });
    record->m_fileType = FileType::Seg2;
    std::ranges::fill(record->m_ScaleFactors, 1.0f);
    for (int trace = 0; trace < channels; ++trace)
        record->m_ChannelNumbers[static_cast<std::size_t>(trace)] = channel(trace);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*record, "C:\\QV\\TestResults", fileNumber, segY).Ok());
}

std::map<std::filesystem::path, std::string> FilesIn(const std::filesystem::path& folder)
{
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename()] = ReadTextFile(entry.path()).value_or("");
    return files;
}

} // namespace

TEST_F(AnalysisFixture, ALimitOrTestThatJudgesNothingIsRefusedOrFailsAndNeverPasses)
{
    Generate();
    SaveBounceRecord(900);
    SaveSineRecord(901, 26, 25, [](int trace) { return trace + 1; });
    SaveSineRecord(902, 8, 0, [](int) { return 1; });
    run.reanalysis = true;
    const std::vector<HostileCase> cases = {
        // No harmonic of the sine lies within the record of 2000 Hz: 0 % of distortion would pass.
        {WithSine("1500", "ANALYSIS HARMONIC_DISTORTION 5 0.1"),
         "*** NO HARMONIC OF 1500 HZ WITHIN THE RECORD'S 2000 HZ IN ANALYSIS HARMONIC_DISTORTION\n"},
        {WithSine("1999.9", "ANALYSIS HARMONIC_DISTORTION 5 0.1"),
         "*** NO HARMONIC OF 1999.9 HZ WITHIN THE RECORD'S 2000 HZ IN ANALYSIS HARMONIC_DISTORTION\n"},
        // The impedance needs a record, its spectra, a sine that the record holds and limits that are numbers.
        {"SIGNAL_TYPE SINE 31.25 100 0\nANALYSIS IMPEDANCE 0 100 -10 10",
         "*** NO TEST RECORD FOR IMPEDANCE: A FILE LINE MUST READ ONE FIRST\n"},
        {"SIGNAL_TYPE SINE 31.25 100 0\nFILE 1\nANALYSIS IMPEDANCE 0 100 -10 10",
         "*** NO SPECTRA FOR IMPEDANCE: A DO_FFT OR DO_WINDOWFFT LINE MUST COMPUTE THEM FIRST\n"},
        {"SIGNAL_TYPE SINE 5000 100 0\nFILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS IMPEDANCE 0 100 -10 10",
         "*** SIGNAL FREQUENCY 5000 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS IMPEDANCE\n"},
        {kSpectra + "ANALYSIS IMPEDANCE 0 1e9 nan nan", "*** VALUE nan IS NO NUMBER IN ANALYSIS IMPEDANCE\n"},
        {kSpectra + "ANALYSIS IMPEDANCE 0 1e9 inf -inf", "*** VALUE inf IS OUT OF RANGE IN ANALYSIS IMPEDANCE\n"},
        {kSpectra + "ANALYSIS IMPEDANCE 1e39 -1e39 -10 10", "*** VALUE 1e39 IS OUT OF RANGE IN ANALYSIS IMPEDANCE\n"},
        // One reading of a limit, whatever the analysis: NaN and values beyond a float's range are no limits.
        {"CONNECT_INPUT EXTERNAL\nDRIVE OUT ALL\n" + kSpectra + "ANALYSIS CABLE_LEAKAGE nan nan",
         "*** VALUE nan IS NO NUMBER IN ANALYSIS CABLE_LEAKAGE\n"},
        {"CONNECT_INPUT EXTERNAL\nDRIVE OUT ALL\n" + kSpectra + "ANALYSIS CABLE_LEAKAGE 5 -inf",
         "*** VALUE -inf IS OUT OF RANGE IN ANALYSIS CABLE_LEAKAGE\n"},
        {kSpectra + "DRIVE DIFF NONE\nANALYSIS NOISE 1 inf 0.05", "*** VALUE inf IS OUT OF RANGE IN ANALYSIS NOISE\n"},
        {kSpectra + "ANALYSIS GAIN 1e39 1", "*** VALUE 1e39 IS OUT OF RANGE IN ANALYSIS GAIN\n"},
        {kSpectra + "ANALYSIS HIGH_CUT 1000 -3 INF", "*** VALUE INF IS OUT OF RANGE IN ANALYSIS HIGH_CUT\n"},
        {kSpectra + "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 900 1300 13 nan 0.6 0.8 0.3 0.5 0 0 9 0",
         "*** VALUE nan IS NO NUMBER IN ANALYSIS BOUNCEFIT\n"},
        {"ANALYSIS DSP_COEF FIRSER.TXT FIRREF.TXT nan", "*** VALUE nan IS NO NUMBER IN ANALYSIS DSP_COEF\n"},
        // The phone lines judge the last bounce fit, here one that no line and no geophone is within limits of 0.
        {"SIGNAL_TYPE BOUNCE 5000 1\nDRIVE OUT ALL\nFILE 900\n"
         "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 0 0 0 0 0 0 0 0 0 0 9 0\nANALYSIS LINE_RESISTANCE 0 0",
         "LINE RESISTANCE SPECIFICATION (       0.0 Ohm +/-      0.0 Ohm )", false, 2},
        {"ANALYSIS PHONE_FIT 70 nan", "*** VALUE nan IS NO NUMBER IN ANALYSIS PHONE_FIT\n"},
        {"ANALYSIS LINE_RESISTANCE -inf 5000", "*** VALUE -inf IS OUT OF RANGE IN ANALYSIS LINE_RESISTANCE\n"},
        {"ANALYSIS PHONE_FREQUENCY 0 100 0 1 0 1e39", "*** VALUE 1e39 IS OUT OF RANGE IN ANALYSIS PHONE_FREQUENCY\n"},
        // Limits whose low end lies above the high one, which would pass whatever lies within their width.
        {"SIGNAL_TYPE BOUNCE 5000 1\nDRIVE OUT ALL\nFILE 900\n"
         "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 2000 0 28 0 1.2 0 0.8 0 0 0 9 0",
         "*** INVALID ANALYSIS BOUNCEFIT LINE IN ANALYSIS SCRIPT FILE\n"},
        {"ANALYSIS PHONE_FIT 100 50", "*** INVALID ANALYSIS PHONE_FIT LINE IN ANALYSIS SCRIPT FILE\n"},
        {"ANALYSIS PHONE_FREQUENCY 0 100 1.2 0 0 1",
         "*** INVALID ANALYSIS PHONE_FREQUENCY LINE IN ANALYSIS SCRIPT FILE\n"},
        {"ANALYSIS LINE_RESISTANCE 2000 0", "*** INVALID ANALYSIS LINE_RESISTANCE LINE IN ANALYSIS SCRIPT FILE\n"},
        // One driven channel is similar to itself alone: its similarity is 0 whatever it recorded.
        {"SIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL 1-1\nFILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS GAIN 1e30 0.001",
         "*** NO CHANNEL TO COMPARE IN ANALYSIS GAIN\n"},
        {"SIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL 1-1\nFILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS PHASE 0.001",
         "*** NO CHANNEL TO COMPARE IN ANALYSIS PHASE\n"},
        // A limit written as a word reads as 0: no channel is within 0 % of its gain, and each is blamed.
        {kSpectra + "ANALYSIS GAIN ONE 1e30", "GAIN ACCURACY SPECIFICATION", false, 1},
        // A notch band without end, or inverted, that every notch would pass.
        {kSpectra + "ANALYSIS NOTCH 60 -3 5 -40 -1e39", "*** VALUE -1e39 IS OUT OF RANGE IN ANALYSIS NOTCH\n"},
        {kSpectra + "ANALYSIS NOTCH 60 -3 5 -40 -10",
         "*** NOTCH BAND OF -10 HZ AROUND 60 HZ INVERTED OR WITHOUT END IN ANALYSIS NOTCH\n"},
        {kSpectra + "ANALYSIS NOTCH 3e38 -3 5 -40 2e38",
         "*** NOTCH BAND OF 2e+38 HZ AROUND 3e+38 HZ INVERTED OR WITHOUT END IN ANALYSIS NOTCH\n"},
        // A notch far beyond the record is looked for at its top, where no channel shows it.
        {kSpectra + "ANALYSIS NOTCH 3e38 -3 0 -40 1e37", "FAILED CHANNEL(S): 1, 2, 3, AND MORE.", false, 1},
        // The internal test system's analyses compare the channels of a board: they judge only the active channels
        // that the transform took in and, for the phase, that the test drove; a board needs two channels to compare.
        {"INTERNAL\nACTIVE_CHANNELS NONE\n" + kSpectra + "ANALYSIS PHASE 180",
         "*** NO CHANNEL TAKES PART IN ANALYSIS PHASE\n"},
        {kSpectra + "DRIVE DIFF NONE\nANALYSIS PHASE 180", "*** NO CHANNEL TAKES PART IN ANALYSIS PHASE\n"},
        {"ACTIVE_CHANNELS NONE\n" + kSpectra + "ANALYSIS IMPEDANCE 0 1e9 -180 180",
         "*** NO CHANNEL TAKES PART IN ANALYSIS IMPEDANCE\n"},
        {"SIGNAL_TYPE PULSE 250 4 100\nDRIVE DIFF ALL 1-9\nFILE 5\nANALYSIS DO_FFT\nANALYSIS TIMING 5",
         "*** NO CHANNEL TO COMPARE IN ANALYSIS TIMING\n"},
        {kSpectra + "DRIVE DIFF ALL 1-9\nANALYSIS GAIN 1e30 1", "*** NO CHANNEL TO COMPARE IN ANALYSIS GAIN\n"},
        {kSpectra + "DRIVE DIFF ALL 1-9\nANALYSIS PHASE 1", "*** NO CHANNEL TO COMPARE IN ANALYSIS PHASE\n"},
        // A record of 26 channels lies on four boards, the last of two; one whose traces share a channel is refused.
        {"SIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL\nFILE 901\nANALYSIS DO_FFT\nANALYSIS GAIN 1 1",
         "GAIN ACCURACY SPECIFICATION ( <  1.00000% )", false, 1},
        {"SIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL\nFILE 902\nANALYSIS DO_FFT\nANALYSIS GAIN 1 1",
         "*** CHANNEL 1 RECORDED TWICE IN THE TEST RECORD\n"},
    };
    std::string script = "TITLE HOSTILE LIMITS\n";
    for (std::size_t i = 0; i < cases.size(); ++i)
        script += fmt::format("TEST {} Hostile\nLINE_FREQ 0\n{}\nREM\n", i + 1, cases[i].lines);
    ASSERT_TRUE(UseScript("hostile.txt", script));
    const auto before = FilesIn(Results());
    ASSERT_TRUE(Analyse());

    const std::vector<std::string> log = frame.LogLines();
    for (const HostileCase& hostile : cases)
        EXPECT_THAT(log, testing::Contains(HasSubstr(hostile.message))) << hostile.lines;
    int failed = 0, skipped = 0;
    for (const HostileCase& hostile : cases) {
        failed += hostile.failedLines;
        skipped += hostile.skipped ? 1 : 0;
    }
    const std::string report = Report("LONG.RPT");
    EXPECT_THAT(report, ContainsRegex(fmt::format("TEST RESULT +{} TEST\\(S\\) FAILED AND {} TEST\\(S\\) SKIPPED\n",
                                                  failed, skipped)));
    EXPECT_THAT(report, Not(HasSubstr("PASSED")));
    // The notch far above the record is looked for at the record's top, where its bin is kept before it becomes a
    // whole number, and not where a bin beyond any whole number would wrap to.
    const std::string notch = report.substr(std::min(report.find("ANALYSIS NOTCH 3e38"), report.size()));
    std::istringstream means(notch.substr(std::min(notch.find("   MEAN:"), notch.size())));
    std::string word;
    float low1 = 0, high1 = 0, low2 = 0, high2 = 0, minimum = 0;
    ASSERT_TRUE(means >> word >> low1 >> high1 >> low2 >> high2 >> minimum) << notch.substr(0, 200);
    EXPECT_GT(minimum, 1000);
    // What the run read is as it was.
    const auto after = FilesIn(Results());
    for (const auto& [name, text] : before) {
        ASSERT_TRUE(after.contains(name)) << name;
        EXPECT_TRUE(after.at(name) == text) << name;
    }
    EXPECT_TRUE(AllElementsFree());
}
