#include "analysis_fixture.h"

#include <QJsonArray>

#include <cmath>
#include <cstdio>

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

namespace {

std::string ChannelLine(int channel)
{
    return fmt::format("\n{:10d} ", channel);
}

// The part of a short report from a specification line on.
std::string After(const std::string& text, std::string_view start)
{
    const auto from = text.find(start);
    return from == std::string::npos ? std::string() : text.substr(from);
}

} // namespace

TEST_F(AnalysisFixture, EachFaultFailsItsTestByChannelAndTheMeasuresAreRight)
{
    const QJsonObject expected = Generate();
    ASSERT_TRUE(Analyse());
    const std::string report = Report("LONG.RPT");
    const std::string shortReport = Report("SHORT.RPT");
    ASSERT_FALSE(report.empty());

    const auto gain = Rows(report, "CHAN    TEST      PEAK AMPLITUDE");
    ASSERT_EQ(gain.size(), kTestChannels);
    for (const auto& [channel, row] : gain) {
        if (channel == 5) {
            EXPECT_NEAR(Number(row[2]), 2.0, 0.01);
            EXPECT_TRUE(Marked(row[2]));
        } else {
            EXPECT_NEAR(Number(row[2]), 0.0, 0.01) << channel;
        }
    }
    // The phase measurement's own windowed spectra leave the next gain table's scale alone.
    const auto gainAgain = Rows(report, "CHAN    TEST      PEAK AMPLITUDE", true);
    EXPECT_NEAR(Number(gainAgain.at(5)[2]), 2.0, 0.01);
    EXPECT_NEAR(Number(gainAgain.at(6)[2]), 0.0, 0.01);
    const auto phase = Rows(report, "CHAN    TEST FREQ   SIMILARITY");
    ASSERT_EQ(phase.size(), kTestChannels);
    for (const auto& [channel, row] : phase)
        EXPECT_NEAR(Number(row[1]), 0.0, 0.3) << channel;
    EXPECT_THAT(After(shortReport, "GAIN ACCURACY SPECIFICATION"),
                HasSubstr("FAILED CHANNEL(S):\n" + ChannelLine(5).substr(1)));

    const auto harmonics = Rows(report, "CHAN  FNDMTL             FIRST FIVE");
    for (const auto& [channel, row] : harmonics) {
        ASSERT_EQ(row.size(), 7u) << channel;
        if (channel == 7 || channel == 11)
            EXPECT_TRUE(Marked(row[6])) << channel;
        else
            EXPECT_NEAR(Number(row[6]), 0.05, 0.0005) << channel;
    }
    EXPECT_TRUE(std::isnan(Number(harmonics.at(11)[6])));

    const auto range = Rows(report, "CHAN  FNDMTL     RMS VALUE (mV)   DYNAMIC RANGE");
    for (const auto& [channel, row] : range)
        EXPECT_EQ(Marked(row.back()), channel == 11) << channel;

    const auto crosstalk = Rows(report, "CHAN   RMS VALUE   CROSS TALK");
    ASSERT_EQ(crosstalk.size(), kTestChannels / 2);
    for (const auto& [channel, row] : crosstalk) {
        EXPECT_EQ(channel % 2, 0);
        if (channel == 8)
            EXPECT_TRUE(Marked(row[1]));
        else
            EXPECT_NEAR(Number(row[1]), 80.0, 0.2) << channel;
    }

    const auto timing = Rows(report, "CHAN   PEAK LOCATION   TIMING ERROR");
    ASSERT_EQ(timing.size(), kTestChannels);
    // The pulse has passed the channels' high-pass sections: the fine timing must take their phase out whole.
    for (const auto& [channel, row] : timing)
        EXPECT_NEAR(Number(row[1]), channel == 6 ? 10.0 : 0.0, 0.1) << channel;
    EXPECT_TRUE(Marked(timing.at(6)[1]));

    const double corner = expected["low_cut"].toObject()["corner_hz"].toDouble();
    for (const auto& [channel, row] : Rows(report, "CHAN         MEASURED FREQ (HZ)")) {
        if (channel == 4)
            EXPECT_TRUE(Marked(row[0]));
        else
            EXPECT_NEAR(Number(row[0]), corner, 0.2) << channel;
    }

    const double minimum = expected["notch"].toObject()["minimum_hz"].toDouble();
    const auto notch = Rows(report, "CHAN      MEASURED FREQ AT");
    ASSERT_EQ(notch.size(), kTestChannels);
    for (const auto& [channel, row] : notch)
        EXPECT_NEAR(Number(row.back()), minimum, 0.2) << channel;

    const QJsonArray rms = expected["noise"].toObject()["rms_mv"].toArray();
    for (const auto& [channel, row] : Rows(report, "CHAN          DC OFFSET (mV)")) {
        EXPECT_EQ(Marked(row[0]), channel == 9) << channel;
        EXPECT_NEAR(Number(row[1]), rms[channel - 1].toDouble(), 0.01 * rms[channel - 1].toDouble()) << channel;
    }
    EXPECT_THAT(After(shortReport, "DC OFFSET SPECIFICATION"), HasSubstr(ChannelLine(9)));

    const auto boards = Rows(report, "BRD NO.  SLAVE NO.");
    ASSERT_EQ(boards.size(), 4u);
    EXPECT_EQ(boards.at(4)[2], "99.96***");
    EXPECT_EQ(boards.at(3)[2], "100.00");
    EXPECT_THAT(After(shortReport, "DSP FIR FILTER"), HasSubstr("FAILED BOARD(S):\n         4 "));
    const std::string tables = After(report, "BRD NO.  SLAVE NO. SLOT NO.    64K TRIG TABLE");
    EXPECT_THAT(tables, HasSubstr("\n   1         1         3           PASSED               PASSED\n"));
    EXPECT_THAT(tables, HasSubstr("\n   2         1         4           PASSED         0.00100,-0.00200***\n"));
    EXPECT_THAT(After(shortReport, "DSP CORRELATION TRIGONOMETRIC TABLE"), HasSubstr("FAILED BOARD(S):\n         2 "));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "TempCom" / "AutoTest.001"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "TempCom" / "AutoTest.002"));

    // A repeated line measures against the signal of the script, not against what the first one left.
    const auto common = Rows(report, "CHAN   RMS VALUE (mV)   REJECTION (dB)");
    ASSERT_EQ(common, Rows(report, "CHAN   RMS VALUE (mV)   REJECTION (dB)", true));
    ASSERT_EQ(common.size(), kTestChannels);
    for (const auto& [channel, row] : common) {
        EXPECT_EQ(Marked(row[1]), channel == 10) << channel;
        EXPECT_NEAR(Number(row[1]), channel == 10 ? 60.0 : 100.0, 0.2) << channel;
    }
    EXPECT_THAT(report, HasSubstr("NOTCH FILTER SPEC AT -3 dB"));
    // Every failed analysis line counts, so the gain and the common mode tests count twice.
    EXPECT_THAT(report, ContainsRegex("TEST RESULT +12 TEST\\(S\\) FAILED\n"));
    EXPECT_THAT(report, Not(ContainsRegex("(^|\n)[#~]")));
    EXPECT_THAT(frame.Boxes(),
                testing::Contains("TEST RESULT: 12 TEST(S) FAILED.\nSEE .RPT FILES IN C:\\QV\\TestResults."));
    EXPECT_THAT(After(Report("SHORT.RPT"), "TIMING SPECIFICATION"), HasSubstr(ChannelLine(6)));
    EXPECT_TRUE(AllElementsFree());
    EXPECT_TRUE(run.cancelHidden);

    const ProgramRun csv =
        RunPython("tests/diagnostics/instrument/check_csv_report.py", {Results().string(), "Line 7 North.log"});
    EXPECT_EQ(csv.exitCode, 0) << csv.output << csv.errors;
}

TEST_F(AnalysisFixture, HealthyRecordsPassEveryTest)
{
    Generate({"--healthy"});
    ASSERT_TRUE(Analyse());
    const std::string report = Report("LONG.RPT");
    EXPECT_THAT(report, ContainsRegex("TEST RESULT +ALL TESTS PASSED\n"));
    EXPECT_THAT(report, Not(HasSubstr("***FAILED")));
    EXPECT_THAT(frame.Boxes(), testing::Contains("TEST RESULT: ALL TESTS PASSED"));
    EXPECT_TRUE(AllElementsFree());
}

TEST_F(AnalysisFixture, ReanalysisOfTheInternalScriptAgrees)
{
    Generate();
    run.reanalysis = true;
    run.systems = {};
    run.scriptPath = "C:\\QV\\TestResults\\analys_internal.txt";
    ASSERT_TRUE(Analyse());
    const std::string report = Report("LONG.RPT");
    EXPECT_THAT(report, HasSubstr("RE-ANALYSIS. SEE BELOW FOR TESTED CHANNELS\n"));
    EXPECT_THAT(report, HasSubstr("TOTAL 48 OUT OF 48 CHANNELS TESTED\n"));

    const auto gain = Rows(report, "CHAN    TEST      PEAK AMPLITUDE");
    ASSERT_EQ(gain.size(), kTestChannels);
    EXPECT_NEAR(Number(gain.at(5)[2]), 2.0, 0.01);
    EXPECT_NEAR(Number(gain.at(5)[3]), 2.0, 0.05);
    EXPECT_NEAR(Number(gain.at(13)[3]), 0.0, 0.01);
    const auto timing = Rows(report, "CHAN   PEAK LOCATION   SIMILARITY");
    ASSERT_EQ(timing.size(), kTestChannels);
    EXPECT_NEAR(Number(timing.at(6)[1]), 10.0, 1.0);
    EXPECT_NEAR(Number(timing.at(7)[1]), 0.0, 1.0);
    EXPECT_THAT(report, HasSubstr("TIMING SPECIFICATION ( RELATIVE DEVIATION"));
    EXPECT_THAT(report, ContainsRegex("TEST RESULT +12 TEST\\(S\\) FAILED\n"));
    EXPECT_TRUE(AllElementsFree());
}

TEST_F(AnalysisFixture, ACancelBetweenLinesLeavesTheShortReportAndNoLongOne)
{
    Generate();
    run.abortAtPoll = 20;
    EXPECT_TRUE(Analyse());
    EXPECT_TRUE(std::filesystem::exists(Results() / "SHORT.RPT"));
    EXPECT_FALSE(std::filesystem::exists(Results() / "LONG.RPT"));
    EXPECT_FALSE(std::filesystem::exists(Results() / "LONG.TMP"));
    EXPECT_THAT(frame.LogLines(), testing::Contains("!!! AUTO TEST ABORTED BY USER !!!\n"));
    EXPECT_TRUE(frame.Boxes().empty());
    EXPECT_TRUE(AllElementsFree());
}

TEST_F(AnalysisFixture, AFailedLineSkipsOnlyTheRestOfItsTest)
{
    Generate();
    const std::string script =
        "TITLE SKIPS\n"
        "TEST 1 No driven channel\nSIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF NONE\nFILE 1\nANALYSIS DO_FFT\n"
        "ANALYSIS GAIN 1 1\n"
        "REM\n"
        // Measures without a record or spectra of its own, and has no closing REM.
        "TEST 2 No record\nSIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL\nANALYSIS GAIN 1 1\n"
        "ANALYSIS UNKNOWN\n"
        "TEST 3 Missing file\nFILE 99\nANALYSIS DO_FFT\nREM\n"
        "TEST 4 Dump outside\nDRIVE DIFF ALL\nFILE 1\nANALYSIS DO_FFT\n"
        "ANALYSIS DUMP_FFT 3 ../escaped.txt\nREM\n"
        "TEST 5 Gain\nSIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL 1-4, 5\nFILE 1\n"
        "ANALYSIS DO_FFT\nANALYSIS GAIN 1 1\nANALYSIS DUMP_FFT 3 SPECTRUM.TXT\nREM\n";
    ASSERT_TRUE(UseScript("skips.txt", script));
    ASSERT_TRUE(Analyse());

    const std::string report = Report("LONG.RPT");
    EXPECT_THAT(report, ContainsRegex("TEST RESULT +1 TEST\\(S\\) FAILED AND 4 TEST\\(S\\) SKIPPED\n"));
    const std::vector<std::string> log = frame.LogLines();
    EXPECT_THAT(log, testing::Contains("*** NO CHANNEL TAKES PART IN ANALYSIS GAIN\n"));
    EXPECT_THAT(log, testing::Contains(HasSubstr("*** NO TEST RECORD FOR GAIN")));
    EXPECT_THAT(log, testing::Contains(HasSubstr("*** ERROR WHILE READING C:\\QV\\TestResults\\99.DAT")));
    EXPECT_THAT(log, testing::Contains("*** INVALID FILE NAME ../escaped.txt IN ANALYSIS DUMP_FFT LINE\n"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "escaped.txt"));

    // "1-4, 5" is five channels, the last of them failing.
    const auto gain = Rows(report, "CHAN    TEST      PEAK AMPLITUDE");
    EXPECT_EQ(gain.size(), 5u);
    EXPECT_TRUE(Marked(gain.at(5)[2]));
    const auto dump = ReadTextFile(Results() / "SPECTRUM.TXT");
    ASSERT_TRUE(dump);
    const auto line = dump->find("\n  31.25000 ");
    ASSERT_NE(line, std::string::npos);
    float frequency = 0, re = 0, im = 0;
    ASSERT_EQ(std::sscanf(dump->c_str() + line, "%f %f %f", &frequency, &re, &im), 3);
    EXPECT_NEAR(std::hypot(re, im), 100.0, 0.1);
    EXPECT_TRUE(AllElementsFree());
}

// Values that a hostile or mistyped script may hold, in a re-analysis of stored records: each is refused with its
// message and its test skipped, and none of them measures, passes or fails a channel.
TEST_F(AnalysisFixture, ALineShortOfItsValuesOrBeyondTheRecordSkipsItsTestWithItsMessage)
{
    Generate();
    run.reanalysis = true;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ANALYSIS TIMING", "*** INVALID ANALYSIS TIMING LINE IN ANALYSIS SCRIPT FILE\n"},
        {"ANALYSIS GAIN 1", "*** INVALID ANALYSIS GAIN LINE IN ANALYSIS SCRIPT FILE\n"},
        {"ANALYSIS NOTCH 60 -3 12 -10", "*** INVALID ANALYSIS NOTCH LINE IN ANALYSIS SCRIPT FILE\n"},
        {"ANALYSIS NOISE 3 0.3", "*** INVALID ANALYSIS NOISE LINE IN ANALYSIS SCRIPT FILE\n"},
        {"ANALYSIS DUMP_FFT 3", "*** INVALID ANALYSIS DUMP_FFT LINE IN ANALYSIS SCRIPT FILE\n"},
        {"ANALYSIS DSP_COEF FIRSER.TXT FIRREF.TXT", "*** INVALID ANALYSIS DSP_COEF LINE IN ANALYSIS SCRIPT FILE\n"},
        {"SIGNAL_TYPE SINE 31.25", "*** INVALID SIGNAL_TYPE LINE IN ANALYSIS SCRIPT FILE\n"},
        {"SETUP 2147483647 0 -1", "*** INVALID SETUP LINE IN ANALYSIS SCRIPT FILE - VALUES OUT OF RANGE\n"},
        {"SETUP 48 -1 48", "*** INVALID SETUP LINE IN ANALYSIS SCRIPT FILE - VALUES OUT OF RANGE\n"},
        // A sine that the record of 2000 Hz in bins of 0.98 Hz cannot hold: above it, beyond any float, at or below
        // its mean, or within its first bin.
        {"SIGNAL_TYPE SINE 6000 100 0\nANALYSIS DYNAMIC_RANGE 1 90",
         "*** SIGNAL FREQUENCY 6000 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS DYNAMIC_RANGE\n"},
        {"SIGNAL_TYPE SINE 1e39 100 0\nANALYSIS DO_WINDOWFFT\nANALYSIS PHASE 0.5",
         "*** SIGNAL FREQUENCY inf HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS PHASE\n"},
        {"SIGNAL_TYPE SINE 5000 100 0\nANALYSIS GAIN 1 1",
         "*** SIGNAL FREQUENCY 5000 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS GAIN\n"},
        {"SIGNAL_TYPE SINE 5000 100 0\nANALYSIS HARMONIC_DISTORTION 5 0.1",
         "*** SIGNAL FREQUENCY 5000 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS HARMONIC_DISTORTION\n"},
        {"SIGNAL_TYPE SINE 0 100 0\nANALYSIS GAIN 1 1",
         "*** SIGNAL FREQUENCY 0 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS GAIN\n"},
        {"SIGNAL_TYPE SINE -30 100 0\nANALYSIS HARMONIC_DISTORTION 5 0.1",
         "*** SIGNAL FREQUENCY -30 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS HARMONIC_DISTORTION\n"},
        {"SIGNAL_TYPE SINE 0.5 100 0\nANALYSIS DYNAMIC_RANGE 1 90",
         "*** SIGNAL FREQUENCY 0.5 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS DYNAMIC_RANGE\n"},
        // Measured where the record holds no sine, a common-mode leak would pass and a crosstalk would be no number.
        {"SIGNAL_TYPE SINE 5000 100 0\nDRIVE COMMON ALL\nANALYSIS COMMON_REJECT 3 90",
         "*** SIGNAL FREQUENCY 5000 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS COMMON_REJECT\n"},
        {"SIGNAL_TYPE SINE 0 100 0\nDRIVE DIFF ODD 1-24\nANALYSIS CROSS_TALK 3 70",
         "*** SIGNAL FREQUENCY 0 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS CROSS_TALK\n"},
        // A power line whose multiples would clear every bin, or countless of them; one beyond the record. Every
        // channel is undriven, so that each would be judged.
        {"DRIVE DIFF NONE\nLINE_FREQ 1e-30\nANALYSIS NOISE 2147483647 5.0 0.05",
         "*** LINE FREQUENCY 1e-30 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS NOISE\n"},
        {"DRIVE DIFF NONE\nLINE_FREQ 0.001\nANALYSIS NOISE 1 5.0 0.05",
         "*** LINE FREQUENCY 0.001 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS NOISE\n"},
        {"DRIVE DIFF NONE\nLINE_FREQ 3000\nANALYSIS NOISE 1 5.0 0.05",
         "*** LINE FREQUENCY 3000 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS NOISE\n"},
        // Within the record, but the bands cleared around its multiples would leave little or no noise to measure.
        {"DRIVE DIFF NONE\nLINE_FREQ 1.5\nANALYSIS NOISE 2147483647 5.0 0.05",
         "*** LINE FREQUENCY 1.5 HZ WITH 2147483647 HARMONICS CLEARS 2047 OF THE SPECTRUM'S 2047 BINS IN ANALYSIS "
         "NOISE\n"},
        {"DRIVE DIFF NONE\nLINE_FREQ 8\nANALYSIS NOISE 300 5.0 0.05",
         "*** LINE FREQUENCY 8 HZ WITH 300 HARMONICS CLEARS 1494 OF THE SPECTRUM'S 2047 BINS IN ANALYSIS NOISE\n"},
        {"LINE_FREQ 1e-30\nANALYSIS DYNAMIC_RANGE 1 90",
         "*** LINE FREQUENCY 1e-30 HZ OUTSIDE THE RECORD'S 0.976562 TO 2000 HZ IN ANALYSIS DYNAMIC_RANGE\n"},
        // No harmonic at all measures nothing.
        {"DRIVE DIFF NONE\nANALYSIS NOISE 0 5.0 0.05", "*** HARMONIC COUNT 0 BELOW 1 IN ANALYSIS NOISE\n"},
        {"ANALYSIS HARMONIC_DISTORTION 0 0.1", "*** HARMONIC COUNT 0 BELOW 1 IN ANALYSIS HARMONIC_DISTORTION\n"},
        {"ANALYSIS HARMONIC_DISTORTION -2147483648 0.1",
         "*** HARMONIC COUNT -2147483648 BELOW 1 IN ANALYSIS HARMONIC_DISTORTION\n"},
        {"DRIVE DIFF ALL 1-8\nANALYSIS CROSS_TALK 0 90", "*** HARMONIC COUNT 0 BELOW 1 IN ANALYSIS CROSS_TALK\n"},
        {"ANALYSIS COMMON_REJECT -1 90", "*** HARMONIC COUNT -1 BELOW 1 IN ANALYSIS COMMON_REJECT\n"},
        {"ANALYSIS DYNAMIC_RANGE 0 90", "*** HARMONIC COUNT 0 BELOW 1 IN ANALYSIS DYNAMIC_RANGE\n"},
        // A limit that is no number judges nothing.
        {"DRIVE DIFF NONE\nANALYSIS NOISE 1 5.0 nan", "*** VALUE nan IS NO NUMBER IN ANALYSIS NOISE\n"},
        {"ANALYSIS GAIN nan 1", "*** VALUE nan IS NO NUMBER IN ANALYSIS GAIN\n"},
        {"ANALYSIS HARMONIC_DISTORTION 5 NaN", "*** VALUE NaN IS NO NUMBER IN ANALYSIS HARMONIC_DISTORTION\n"},
        {"ANALYSIS LOW_CUT nan -3 1.5", "*** VALUE nan IS NO NUMBER IN ANALYSIS LOW_CUT\n"},
        {"ANALYSIS NOTCH 60 -3 12 -40 nan", "*** VALUE nan IS NO NUMBER IN ANALYSIS NOTCH\n"},
        {"ANALYSIS TIMING nan", "*** VALUE nan IS NO NUMBER IN ANALYSIS TIMING\n"},
        {"ANALYSIS DO_WINDOWFFT\nANALYSIS PHASE nan", "*** VALUE nan IS NO NUMBER IN ANALYSIS PHASE\n"},
        {"ANALYSIS LOW_CUT 3 -2147483648 10", "*** LEVEL -2147483648 dB BEYOND 400 dB IN ANALYSIS LOW_CUT\n"},
        {"ANALYSIS NOTCH 60 -3 12 -99999999999 1", "*** LEVEL -2147483648 dB BEYOND 400 dB IN ANALYSIS NOTCH\n"},
    };
    std::string script = "TITLE SHORT LINES\n";
    for (std::size_t i = 0; i < cases.size(); ++i)
        script += fmt::format("TEST {} Short\nLINE_FREQ 0\nSIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL\nFILE 1\n"
                              "ANALYSIS DO_FFT\n{}\nANALYSIS GAIN 0 1e30\nREM\n",
                              i + 1, cases[i].first);
    ASSERT_TRUE(UseScript("short.txt", script));
    ASSERT_TRUE(Analyse());

    const std::vector<std::string> log = frame.LogLines();
    for (const auto& [line, message] : cases)
        EXPECT_THAT(log, testing::Contains(message)) << line;
    // The GAIN line after each refused one, which would fail every channel, is skipped with its test, and no value
    // stands in a report as a test's count of channels.
    const std::string report = Report("LONG.RPT");
    EXPECT_THAT(report, ContainsRegex(fmt::format("TEST RESULT +{} TEST\\(S\\) SKIPPED\n", cases.size())));
    for (std::string_view table : {"PEAK AMPLITUDE", "DC OFFSET", "FNDMTL", "RMS VALUE", "SIMILARITY", "MEASURED FREQ",
                                   "PEAK LOCATION", "SPECIFICATION ("})
        EXPECT_EQ(report.find(table), std::string::npos) << table;
    EXPECT_THAT(report, Not(HasSubstr("2147483647 OUT OF")));
    EXPECT_TRUE(AllElementsFree());
}

// A script in which no analysis ran has shown nothing to be right.
TEST_F(AnalysisFixture, AScriptThatAnalysesNothingPassesNothing)
{
    Generate();
    // Spectra alone, the reference of a leakage test whose measuring line never comes, and a table without a limit.
    const std::string_view tests[] = {
        "FILE 1\nANALYSIS DO_FFT\n",
        "SIGNAL_TYPE SINE 31.25 100 0\nCONNECT_INPUT EXTERNAL\nDRIVE OUT ALL\nFILE 1\nANALYSIS DO_WINDOWFFT\n"
        "ANALYSIS CABLE_LEAKAGE 5 20\n",
        // A table whose every limit is none.
        "SIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL\nFILE 2\nANALYSIS DO_FFT\nANALYSIS HARMONIC_DISTORTION 5 1e30\n",
    };
    // A line test too, where no channel failed because none was judged.
    params.m_CableParams.m_AcceptancePercent = 5;
    for (const bool lineTest : {false, true})
        for (const std::string_view test : tests) {
            frame.Clear();
            run.lineTest = lineTest;
            ASSERT_TRUE(UseScript("nothing.txt", fmt::format("TITLE NOTHING\nTEST 1 Nothing judged\n{}REM\n", test)));
            ASSERT_TRUE(Analyse());
            EXPECT_THAT(Report(lineTest ? "LONGLN.RPT" : "LONG.RPT"), ContainsRegex("TEST RESULT +NO TEST ANALYSED\n"))
                << test;
            EXPECT_THAT(frame.Boxes(), testing::ElementsAre("TEST RESULT: NO TEST ANALYSED")) << test;
        }
}

// The band line of a -40 dB notch leaves no room for its verdict before the column: the verdict follows it.
TEST_F(AnalysisFixture, ANotchBandOfFortyDecibelsKeepsItsVerdict)
{
    Generate();
    ASSERT_TRUE(UseScript("notch.txt", "TITLE NOTCH\nTEST 1 Notch\nDRIVE DIFF ALL\nFILE 1\nANALYSIS DO_FFT\n"
                                       "ANALYSIS NOTCH 60 -3 12 -40 10\nREM\n"));
    ASSERT_TRUE(Analyse());
    const std::string band = "NOTCH FILTER SPEC AT -40 dB (UPPER >  65.000 Hz & LOWER <  55.000 Hz) ***FAILED\n";
    EXPECT_THAT(Report("LONG.RPT"), HasSubstr(band));
    EXPECT_THAT(Report("SHORT.RPT"), HasSubstr(band));
    EXPECT_THAT(frame.LogLines(), testing::Contains(band));
    EXPECT_THAT(frame.LogLines(), Not(testing::Contains(HasSubstr("CANNOT COMPLETE"))));
}

// Cancel stops a measurement between two channels: the table ends where it was, and the run without a verdict.
TEST_F(AnalysisFixture, ACancelStopsAMeasurementBetweenItsChannels)
{
    Generate();
    ASSERT_TRUE(UseScript("long.txt", "TITLE LONG\nTEST 1 Noise\nLINE_FREQ 60\nDRIVE DIFF NONE\nFILE 1\n"
                                      "ANALYSIS DO_FFT\nANALYSIS NOISE 2147483647 5.0 0.05\nREM\n"));
    run.abortOnStatus = "Analyzing Noise...";
    EXPECT_TRUE(Analyse());
    EXPECT_THAT(frame.LogLines(), testing::Contains("!!! AUTO TEST ABORTED BY USER !!!\n"));
    // The table asks before its first channel, and the run after the line; no channel is measured in between.
    EXPECT_EQ(run.polls - run.pollsAtAbort, 2) << "no channel measured after the cancel";
    EXPECT_THAT(Report("SHORT.RPT"), Not(HasSubstr("SKIPPED")));
    EXPECT_THAT(frame.LogLines(), Not(testing::Contains(HasSubstr("SKIPPED"))));
    EXPECT_FALSE(std::filesystem::exists(Results() / "LONG.RPT"));
    EXPECT_FALSE(std::filesystem::exists(Results() / "LONG.TMP"));
    EXPECT_TRUE(AllElementsFree());
}

TEST_F(AnalysisFixture, ALineTestJudgesTheShareOfFailedChannels)
{
    // The worst table fails two of the record's 48 active channels (harmonic distortion: 7, and 11 of zeros).
    Generate();
    run.lineTest = true;
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "ALL TESTS COMPLETED."},
        {5, "OVERALL PASS (LESS THAN 5.0% CHANNELS FAILED)"},
        {4, "OVERALL FAILURE (MORE THAN 4.0% CHANNELS FAILED)"},
    };
    for (const auto& [threshold, text] : cases) {
        params.m_CableParams.m_AcceptancePercent = threshold;
        ASSERT_TRUE(Analyse());
        EXPECT_THAT(Report("LONGLN.RPT"), HasSubstr(text + "\n")) << threshold;
        EXPECT_THAT(frame.Boxes(), testing::Contains("TEST RESULT: " + text)) << threshold;
    }
}

TEST_F(AnalysisFixture, EachTableListsItsOwnWorstChannels)
{
    // Every channel fails a limit of 0. Against 100 mV channel 5 is worst (2 %) and 6 next (about 0); against
    // 101 mV both lie 0.99 % off, and a list left from the first table would keep 6 at its old value.
    Generate();
    const std::string script = "TITLE WORST\nTEST 1 Worst lists\nSIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL 5 6\n"
                               "FILE 1\nANALYSIS DO_FFT\nANALYSIS GAIN 0 1e30 1\nANALYSIS GAIN 0 1e30 1.01\nREM\n";
    ASSERT_TRUE(UseScript("worst.txt", script));
    ASSERT_TRUE(Analyse());

    const std::string shortReport = Report("SHORT.RPT");
    const auto second = shortReport.rfind("FAILED CHANNEL(S):\n");
    ASSERT_NE(second, std::string::npos);
    std::istringstream lines(shortReport.substr(second));
    std::string line;
    std::getline(lines, line);
    std::map<int, float> listed;
    int channel = 0;
    float value = 0;
    while (std::getline(lines, line) && std::sscanf(line.c_str(), "%d %f", &channel, &value) == 2)
        listed[channel] = value;
    ASSERT_EQ(listed.size(), 2u) << shortReport;
    EXPECT_NEAR(listed.at(5), 100 / 101.0f, 0.01f) << shortReport;
    EXPECT_NEAR(listed.at(6), -100 / 101.0f, 0.01f) << shortReport;
}

TEST_F(AnalysisFixture, SegDAndSegYRecordsMeasureAsSeg2Ones)
{
    Generate();
    ASSERT_TRUE(Analyse());
    const std::string seg2 = Report("LONG.RPT");
    for (const auto& [type, format] : {std::pair{FileType::SegD, "sgd"}, {FileType::SegY, "sgy"}}) {
        SCOPED_TRACE(format);
        params.m_fileType = type;
        Generate({"--format", format});
        ASSERT_TRUE(Analyse());
        ExpectSameMeasures(seg2, Report("LONG.RPT"));
    }
}

TEST_F(AnalysisFixture, SilentBoardsSkipTheSelfTestAfterItsWait)
{
    Generate();
    const std::string script = "TITLE DSP\nTEST 1 DSP\nANALYSIS DSP_COEF FIRSER.TXT FIRREF.TXT 99.99\nREM\n"
                               "TEST 2 Names\nANALYSIS DSP_COEF ../FIRSER.TXT FIRREF.TXT 99.99\nREM\n"
                               // A notch above the Nyquist frequency is looked for inside the spectrum.
                               "TEST 3 Notch\nDRIVE DIFF ALL\nFILE 7\nANALYSIS DO_FFT\n"
                               "ANALYSIS NOTCH 5000 -3 12 -10 1\nREM\n";
    ASSERT_TRUE(UseScript("dsp.txt", script));
    run.boardsSilent = true;
    {
        TestAnalysisServices services = Services();
        services.startDspSelfTest = {};
        CTestAnalysis analysis(std::move(services), run);
        ASSERT_TRUE(analysis.RunAnalysis());
    }

    EXPECT_THAT(run.waits, testing::ElementsAre(std::chrono::milliseconds(20000)));
    const std::vector<std::string> log = frame.LogLines();
    EXPECT_THAT(log, testing::Contains("*** TIME OUT WHILE GETTING DSP COEFFICIENT TEST RESULT FROM SEISMOGRAPH(S)\n"));
    EXPECT_THAT(log, testing::Contains("*** INVALID FILE NAME ../FIRSER.TXT IN ANALYSIS DSP_COEF LINE\n"));
    const std::string report = Report("LONG.RPT");
    EXPECT_THAT(report, ContainsRegex("TEST RESULT +1 TEST\\(S\\) FAILED AND 2 TEST\\(S\\) SKIPPED\n"));
    const auto notch = Rows(report, "CHAN      MEASURED FREQ AT");
    ASSERT_EQ(notch.size(), kTestChannels);
    for (const auto& [channel, row] : notch)
        EXPECT_LT(Number(row.back()), 2000.0f) << channel;
    EXPECT_TRUE(AllElementsFree());
}
