// Records and script lines that ask what the analysis cannot judge: each is refused with its "***" line, fails the
// channels that hold nothing, or says that its test judged nothing, and none of them ends in PASSED or touches the
// run's own files.

#include "analysis_fixture.h"
#include "storage/formats/record_files.h"
#include "support/records/test_records.h"

using testing::HasSubstr;

namespace {

constexpr int kOneSample = 71, kTwoSamples = 72, kSilent = 73, kNyquistHarmonic = 74, kImpulse = 75;

// A record of the test channels at 4000 samples a second, saved among the results as the run would.
void SaveRecord(int fileNumber, int samples, const SampleFunction& signal = TestSignal)
{
    auto record = MakeTestRecord(kTestChannels, samples, 250'000, signal);
    for (int trace = 0; trace < kTestChannels; ++trace)
        record->m_ChannelNumbers[static_cast<std::size_t>(trace)] = trace + 1;
    record->m_fileType = FileType::Seg2;
    SegYDiskState segY;
    ASSERT_EQ(SaveToDisk(*record, "C:\\QV\\TestResults", fileNumber, segY).status, kIoOk);
}

struct HostileCase {
    std::string lines; // of one test, after its TEST line
    std::string logged;
};

// The survey log of each test, from its TEST line on, up to the run's result.
std::vector<std::vector<std::string>> LogByTest(const std::vector<std::string>& log)
{
    std::vector<std::vector<std::string>> tests;
    for (const std::string& line : log) {
        if (line.starts_with("TEST RESULT"))
            break;
        if (line.starts_with("TEST "))
            tests.emplace_back();
        if (!tests.empty())
            tests.back().push_back(line);
    }
    return tests;
}

} // namespace

TEST_F(AnalysisFixture, WhatARecordCannotAnswerIsRefusedAndTheRunsFilesStayAsTheyWere)
{
    Generate();
    SaveRecord(kOneSample, 1);
    SaveRecord(kTwoSamples, 2);
    SaveRecord(kSilent, 4096, [](int, int) { return 0.0f; });
    // 1000 Hz at 4000 samples a second, and a twentieth of it at 2000 Hz.
    SaveRecord(kImpulse, 4096, [](int, int sample) { return sample == 100 ? 1000.0f : 0.0f; });
    SaveRecord(kNyquistHarmonic, 4096, [](int, int sample) {
        return static_cast<float>(1000 * std::sin(M_PI / 2 * sample) + 50 * (sample % 2 == 0 ? 1 : -1));
    });

    const std::vector<HostileCase> cases = {
        // Too short for a transform, a peak, its refinement or a search of the spectrum.
        {"FILE 71\nANALYSIS DO_FFT\nANALYSIS GAIN 1 1",
         "*** RECORD OF 1 SAMPLES TOO SHORT FOR ANALYSIS DO_FFT, WHICH NEEDS 2\n"},
        {"FILE 71\nANALYSIS DO_WINDOWFFT\nANALYSIS PHASE 0.5",
         "*** RECORD OF 1 SAMPLES TOO SHORT FOR ANALYSIS DO_WINDOWFFT, WHICH NEEDS 2\n"},
        {"FILE 71\nANALYSIS TIMING 5", "*** RECORD OF 1 SAMPLES TOO SHORT FOR ANALYSIS TIMING, WHICH NEEDS 3\n"},
        {"SIGNAL_TYPE PULSE 250 0 100\nFILE 72\nANALYSIS DO_FFT\nANALYSIS TIMING 5",
         "*** RECORD OF 2 SAMPLES TOO SHORT FOR ANALYSIS TIMING, WHICH NEEDS 9\n"},
        {"FILE 72\nANALYSIS DO_FFT\nANALYSIS HIGH_CUT 500 -3 1000",
         "*** RECORD OF 2 SAMPLES TOO SHORT FOR ANALYSIS HIGH_CUT, WHICH NEEDS 20\n"},
        {"DRIVE DIFF NONE\nFILE 72\nANALYSIS DO_WINDOWFFT\nANALYSIS NOISE 3 5 5",
         "*** RECORD OF 2 SAMPLES TOO SHORT FOR ANALYSIS NOISE, WHICH NEEDS 20\n"},
        {"FILE 72\nANALYSIS DO_FFT\nANALYSIS DUMP_FFT 3 SPECTRUM.TXT\nANALYSIS GAIN 1 1",
         "*** RECORD OF 2 SAMPLES TOO SHORT FOR ANALYSIS GAIN, WHICH NEEDS 20\n"},
        {"SIGNAL_TYPE PULSE 250 4000 100\nFILE 5\nANALYSIS TIMING 5",
         "*** PULSE AT 4000 MS OUTSIDE THE RECORD'S 0 TO "},
        // A dump in place of a record, the script or a report.
        {"FILE 1\nANALYSIS DO_FFT\nANALYSIS DUMP_FFT 5 3.dat",
         "*** FILE NAME 3.dat IN ANALYSIS DUMP_FFT LINE IS ONE OF THE TEST RUN'S OWN FILES\n"},
        {"FILE 1\nANALYSIS DO_FFT\nANALYSIS DUMP_FFT 5 71.SGY",
         "*** FILE NAME 71.SGY IN ANALYSIS DUMP_FFT LINE IS ONE OF THE TEST RUN'S OWN FILES\n"},
        {"FILE 1\nANALYSIS DO_FFT\nANALYSIS DUMP_FFT 5 HOSTILE.TXT",
         "*** FILE NAME HOSTILE.TXT IN ANALYSIS DUMP_FFT LINE IS ONE OF THE TEST RUN'S OWN FILES\n"},
        {"FILE 1\nANALYSIS DO_FFT\nANALYSIS DUMP_FFT 5 long.rpt",
         "*** FILE NAME long.rpt IN ANALYSIS DUMP_FFT LINE IS ONE OF THE TEST RUN'S OWN FILES\n"},
        {"FILE 1\nANALYSIS DO_FFT\nANALYSIS DUMP_FFT 5 Test_File_Names.Index.csv",
         "*** FILE NAME Test_File_Names.Index.csv IN ANALYSIS DUMP_FFT LINE IS ONE OF THE TEST RUN'S OWN FILES\n"},
        // Spectra of fewer channels than have become active since.
        // The dump of a channel left out of the transform would be its samples, written as a spectrum.
        {"ACTIVE_CHANNELS ALL 1-4\nFILE 1\nANALYSIS DO_FFT\nANALYSIS DUMP_FFT 5 INACTIVE.TXT\nACTIVE_CHANNELS ALL\n"
         "ANALYSIS GAIN 1 1",
         "*** NO SPECTRA OF THE ACTIVE CHANNELS FOR GAIN: A DO_FFT OR DO_WINDOWFFT LINE MUST COMPUTE THEM AFTER THE "
         "ACTIVE_CHANNELS LINE\n"},
        {"DRIVE DIFF NONE\nACTIVE_CHANNELS ALL 1-2\nFILE 8\nANALYSIS DO_FFT\nACTIVE_CHANNELS ALL\n"
         "ANALYSIS NOISE 3 0.3 0.01",
         "*** NO SPECTRA OF THE ACTIVE CHANNELS FOR NOISE: "},
        {"SIGNAL_TYPE PULSE 250 4 100\nACTIVE_CHANNELS ALL 1-4\nFILE 5\nANALYSIS DO_FFT\nACTIVE_CHANNELS ALL\n"
         "ANALYSIS TIMING 5",
         "*** NO SPECTRA OF THE ACTIVE CHANNELS FOR TIMING: "},
        // A leakage measurement where the signal reaches every input directly, which shows no line to judge.
        {"CONNECT_INPUT EXTERNAL\nDRIVE DIFF ALL\nFILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 5 20\nFILE 1\n"
         "ANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 5 20",
         "*** NO CHANNEL TAKES PART IN ANALYSIS CABLE_LEAKAGE\n"},
        // A line frequency or a file number that is none.
        {"LINE_FREQ nan", "*** INVALID LINE_FREQ LINE IN ANALYSIS SCRIPT FILE - nan IS NO POWER LINE FREQUENCY\n"},
        {"LINE_FREQ 1e39", "*** INVALID LINE_FREQ LINE IN ANALYSIS SCRIPT FILE - 1e39 IS NO POWER LINE FREQUENCY\n"},
        {"FILE 1e39\nANALYSIS DO_FFT", "*** INVALID FILE NUMBER 1e39 IN ANALYSIS SCRIPT FILE\n"},
        {"FILE 3.9\nANALYSIS DO_FFT", "*** INVALID FILE NUMBER 3.9 IN ANALYSIS SCRIPT FILE\n"},
        {"FILE -1\nANALYSIS DO_FFT", "*** INVALID FILE NUMBER -1 IN ANALYSIS SCRIPT FILE\n"},
        {"FILE 2147483647\nANALYSIS DO_FFT", "*** INVALID FILE NUMBER 2147483647 IN ANALYSIS SCRIPT FILE\n"},
        {"FILE\nANALYSIS DO_FFT", "*** INVALID FILE NUMBER  IN ANALYSIS SCRIPT FILE\n"},
        // Channels that recorded nothing where a signal is needed fail, each named.
        {"DRIVE COMMON ALL\nFILE 73\nANALYSIS DO_FFT\nANALYSIS COMMON_REJECT 3 90",
         "TOTAL NUMBER OF FAILED CHANNEL IS 48."},
        {"DRIVE DIFF ALL\nFILE 73\nANALYSIS DO_WINDOWFFT\nANALYSIS PHASE 0.5", "TOTAL NUMBER OF FAILED CHANNEL IS 48."},
        {"DRIVE DIFF ALL\nFILE 73\nANALYSIS DO_WINDOWFFT\nANALYSIS GAIN 1e30 1",
         "TOTAL NUMBER OF FAILED CHANNEL IS 48."},
        {"SIGNAL_TYPE PULSE 250 0 100\nDRIVE DIFF ALL\nFILE 73\nANALYSIS DO_FFT\nANALYSIS TIMING 5",
         "TOTAL NUMBER OF FAILED CHANNEL IS 48."},
        // No level crosses a silent spectrum: a corner that was not found lies within no tolerance.
        {"SIGNAL_TYPE PULSE 250 4 100\nFILE 73\nANALYSIS DO_FFT\nANALYSIS LOW_CUT 10 -3 12",
         "TOTAL NUMBER OF FAILED CHANNEL IS 48."},
        {"SIGNAL_TYPE PULSE 250 4 100\nFILE 73\nANALYSIS DO_FFT\nANALYSIS HIGH_CUT 1000 -3 1002",
         "TOTAL NUMBER OF FAILED CHANNEL IS 48."},
        // A flat spectrum stays above the level up to the record's top, where no corner of it lies.
        {"SIGNAL_TYPE PULSE 250 4 100\nFILE 75\nANALYSIS DO_FFT\nANALYSIS HIGH_CUT 1999 -3 5",
         "TOTAL NUMBER OF FAILED CHANNEL IS 48."},
        // A second harmonic at the Nyquist frequency, of which the spectrum holds no term: nothing below it to
        // measure.
        {"SIGNAL_TYPE SINE 1000 100 0\nFILE 74\nANALYSIS DO_FFT\nANALYSIS HARMONIC_DISTORTION 5 1",
         "*** NO HARMONIC OF 1000 HZ WITHIN THE RECORD'S 2000 HZ IN ANALYSIS HARMONIC_DISTORTION\n"},
        // Lines of almost no resistance, and shorts, whatever the display limit leaves out of the table.
        {"CONNECT_INPUT EXTERNAL\nDRIVE OUT ALL\nFILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 5 0\nFILE 4\n"
         "ANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 5 0",
         "LINE LEAKAGE SPECIFICATION ( >      5.0 MOHM )"},
        {"CONNECT_INPUT EXTERNAL\nDRIVE OUT ALL\nFILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 0 -1\nFILE 73\n"
         "ANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 0 -1",
         "LINE LEAKAGE SPECIFICATION ( >      0.0 MOHM )"},
        // A reference outlives no TEST line: the next test's first leakage line is a reference of its own.
        {"CONNECT_INPUT EXTERNAL\nDRIVE OUT ALL\nFILE 2\nANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 5 20",
         "*** NO CHANNEL JUDGED IN THIS TEST\n"},
        {"CONNECT_INPUT EXTERNAL\nDRIVE OUT ALL\nFILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS CABLE_LEAKAGE 5 20",
         "*** NO CHANNEL JUDGED IN THIS TEST\n"},
        // Inverted impedance limits, and lines whose channels the transform left out.
        {"FILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS IMPEDANCE 100 0 -10 10",
         "*** INVALID ANALYSIS IMPEDANCE LINE IN ANALYSIS SCRIPT FILE\n"},
        {"FILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS IMPEDANCE 0 100 10 -10",
         "*** INVALID ANALYSIS IMPEDANCE LINE IN ANALYSIS SCRIPT FILE\n"},
        {"ACTIVE_CHANNELS NONE\nFILE 1\nANALYSIS DO_WINDOWFFT\nANALYSIS IMPEDANCE 0 1e9 -180 180",
         "*** NO CHANNEL TAKES PART IN ANALYSIS IMPEDANCE\n"},
        // Limits that are none judge nothing, and their tests say so.
        {"FILE 2\nANALYSIS DO_FFT\nANALYSIS HARMONIC_DISTORTION 5 1e30",
         "*** NO LIMIT OF ANALYSIS HARMONIC_DISTORTION CAN FAIL: IT JUDGED NO CHANNEL\n"},
        {"SIGNAL_TYPE PULSE 250 4 100\nFILE 6\nANALYSIS DO_FFT\nANALYSIS LOW_CUT 10 -3 1e30",
         "*** NO LIMIT OF ANALYSIS LOW_CUT CAN FAIL: IT JUDGED NO CHANNEL\n"},
        {"DRIVE DIFF ODD 1-48\nFILE 4\nANALYSIS DO_WINDOWFFT\nANALYSIS CROSS_TALK 5 1e30",
         "*** NO LIMIT OF ANALYSIS CROSS_TALK CAN FAIL: IT JUDGED NO CHANNEL\n"},
        {"DRIVE COMMON ALL\nFILE 9\nANALYSIS DO_FFT\nANALYSIS COMMON_REJECT 5 1e30",
         "*** NO LIMIT OF ANALYSIS COMMON_REJECT CAN FAIL: IT JUDGED NO CHANNEL\n"},
        // A notch near the top of a flat spectrum, which no level crosses.
        {"SIGNAL_TYPE PULSE 250 4 100\nFILE 75\nANALYSIS DO_FFT\nANALYSIS NOTCH 1995 -3 5 -40 1",
         "NOTCH FILTER SPEC AT -3 dB (WIDTH <   5.000 Hz)"},
    };
    // A refused power line before the title leaves the title's none.
    std::string script = "LINE_FREQ -60\nREM\nTITLE HOSTILE RECORDS\n";
    for (std::size_t i = 0; i < cases.size(); ++i)
        script += fmt::format("TEST {} Hostile\nLINE_FREQ 0\nSIGNAL_TYPE SINE 31.25 100 0\nDRIVE DIFF ALL\n{}\nREM\n",
                              i + 1, cases[i].lines);
    ASSERT_TRUE(UseScript("hostile.txt", script));
    std::map<std::filesystem::path, std::optional<std::string>> own;
    for (const char* name : {"hostile.txt", "1.dat", "3.dat", "5.dat", "71.dat", "73.dat"})
        own[Results() / name] = ReadTextFile(Results() / name);
    ASSERT_TRUE(Analyse());

    const std::vector<std::vector<std::string>> tests = LogByTest(frame.LogLines());
    ASSERT_EQ(tests.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::vector<std::string>& log = tests[i];
        EXPECT_THAT(log, testing::Contains(HasSubstr(cases[i].logged))) << cases[i].lines;
        EXPECT_THAT(log, testing::Not(testing::Contains(HasSubstr("PASSED")))) << cases[i].lines;
        EXPECT_THAT(log, testing::Contains(testing::AnyOf(testing::EndsWith("SKIPPED\n"), HasSubstr("***FAILED"),
                                                          testing::StrEq("*** NO CHANNEL JUDGED IN THIS TEST\n"))))
            << cases[i].lines;
    }
    const std::string report = Report("LONG.RPT");
    EXPECT_THAT(report, HasSubstr("no power line frequencies rejected\n"));
    EXPECT_THAT(report, testing::Not(HasSubstr("Hz power line frequencies rejected")));
    EXPECT_FALSE(std::filesystem::exists(Results() / "INACTIVE.TXT"));
    EXPECT_THAT(frame.Boxes(), testing::Contains("CANNOT FIND EXPECTED CHANNEL TO DUMP FFT"));
    for (const auto& [path, text] : own) {
        ASSERT_TRUE(text) << path;
        EXPECT_EQ(ReadTextFile(path), text) << path;
    }
    EXPECT_TRUE(AllElementsFree());
}
