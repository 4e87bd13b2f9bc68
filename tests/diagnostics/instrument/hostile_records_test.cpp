// Records and script lines that ask what the analysis cannot judge: each is refused with its "***" line, fails the
// channels that hold nothing, or says that its test judged nothing, and none of them ends in PASSED or touches the
// run's own files.

#include "analysis_fixture.h"
#include "platform/mailbox.h"
#include "storage/formats/record_files.h"
#include "support/records/test_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using testing::HasSubstr;

namespace {

constexpr int kOneSample = 71, kTwoSamples = 72, kSilent = 73, kNyquistHarmonic = 74, kImpulse = 75, kFifo = 94;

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
    std::string reported = {}; // what the test's part of the long report holds
};

namespace fs = std::filesystem;

// What a folder holds, by name: each file's bytes, each link's target, and the kind of anything else.
std::map<fs::path, std::string> Contents(const fs::path& folder)
{
    std::map<fs::path, std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const fs::file_status status = entry.symlink_status();
        std::string& what = found[entry.path().filename()];
        if (fs::is_symlink(status))
            what = "link to " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            what = ReadTextFile(entry.path()).value_or("(unreadable)");
        else
            what = "kind " + std::to_string(static_cast<int>(status.type()));
    }
    return found;
}

// The shot and spectral windows of a controller that is busy for the whole run: they take a record only when it is
// handed to them, and keep the one they were given last, as a window keeps the record that it shows.
struct BusyWindows {
    BusyWindows()
    {
        for (WindowKind kind : {WindowKind::Shot, WindowKind::Spectral})
            mailboxes.Of(kind).Open([this, kind](RecordNotice& notice) {
                shown[kind == WindowKind::Shot ? 0 : 1] = std::move(notice.record);
                ++taken;
                return 0;
            });
    }
    ~BusyWindows()
    {
        for (WindowKind kind : {WindowKind::Shot, WindowKind::Spectral})
            mailboxes.Of(kind).Close();
    }
    void LetGo()
    {
        for (RecordHold& hold : shown)
            hold = RecordHold();
    }

    WindowMailboxes mailboxes;
    std::array<RecordHold, 2> shown;
    int taken = 0;
};

// Lets go of a reader that waits for a writer of the FIFO `path`: as it opens the FIFO, a writer opens it too and
// closes it again without a byte, and the reader reads an empty file.
class FifoWriter {
public:
    explicit FifoWriter(fs::path path)
        : m_path(std::move(path)), m_thread([this] {
              if (const int writer = open(m_path.c_str(), O_WRONLY | O_CLOEXEC); writer >= 0)
                  close(writer);
          })
    {}
    ~FifoWriter()
    {
        // A writer still waiting for its reader is given one.
        const int reader = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread.join();
        close(reader);
    }

private:
    fs::path m_path;
    std::thread m_thread;
};

// A dump to `name` that is refused with `why`, and leaves the file as it was.
HostileCase Refused(std::string_view name, std::string_view why)
{
    return {fmt::format("FILE 1\nANALYSIS DO_FFT\nANALYSIS DUMP_FFT 5 {}", name),
            fmt::format("*** INVALID ANALYSIS DUMP_FFT LINE IN ANALYSIS SCRIPT FILE - {}\n", why), "FILE NOT SAVED\n"};
}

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
    // Names in TestResults that lead elsewhere: to a record, the script, the survey's parameters, out of the folder.
    const fs::path parameters = Folder() / "Survey Parameters" / "QV_Survey.prm";
    fs::create_directories(parameters.parent_path());
    ASSERT_TRUE(WriteWholeFile(parameters, AsBytes(std::string_view("[Survey]\nLine=7\n"))));
    fs::create_symlink("3.dat", Results() / "s1.txt");
    fs::create_symlink("hostile.txt", Results() / "s2.txt");
    fs::create_symlink("../Survey Parameters/QV_Survey.prm", Results() / "s3.txt");
    fs::create_symlink("../escaped.txt", Results() / "s4.txt");
    fs::create_hard_link(Results() / "3.dat", Results() / "h1.txt");
    // The name that a dump is written under before it takes its own.
    fs::create_symlink("3.dat", Results() / "ASIDE.TXT.new");
    fs::create_directory(Results() / "folder.txt");
    // The reports of earlier runs, one of them under a name that only the index tells.
    for (const char* name : {"QV_Survey.0000.test.29_Dec_26.10_00_00.csv", "OLDSURVEY.csv"})
        ASSERT_TRUE(WriteWholeFile(Results() / name, AsBytes(std::string_view("Survey Name,,,Date\r\n"))));
    ASSERT_TRUE(WriteWholeFile(Results() / "Test_File_Names.Index.csv",
                               AsBytes(std::string_view("C:\\QV\\TestResults\\OLDSURVEY.csv\n"))));
    const fs::path fifo = Results() / fmt::format("{}.dat", kFifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
    const FifoWriter fifoWriter(fifo);
    BusyWindows busy;
    windows = &busy.mailboxes;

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
        // A dump in place of a record, the script or a report, of this run or an earlier one.
        Refused("3.dat", "FILE 3.dat IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        Refused("71.SGY", "FILE 71.SGY IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        Refused("12a.DAT", "FILE 12a.DAT IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        Refused("3.dat.partial", "FILE 3.dat.partial IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        Refused("HOSTILE.TXT", "FILE HOSTILE.TXT IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        Refused("long.rpt", "FILE long.rpt IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        Refused("shortln.rpt", "FILE shortln.rpt IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        Refused("LONGLN.TMP", "FILE LONGLN.TMP IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        Refused("Test_File_Names.Index.csv",
                "FILE Test_File_Names.Index.csv IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        Refused("QV_Survey.0000.test.29_Dec_26.10_00_00.csv",
                "FILE QV_Survey.0000.test.29_Dec_26.10_00_00.csv IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        Refused("oldsurvey.CSV", "FILE oldsurvey.CSV IS A RECORD, THE SCRIPT OR A REPORT OF A TEST RUN"),
        // A dump through a link, or over what is no file.
        Refused("s1.txt", "FILE s1.txt IS A LINK"),
        Refused("s2.txt", "FILE s2.txt IS A LINK"),
        Refused("S3.TXT", "FILE S3.TXT IS A LINK"),
        Refused("s4.txt", "FILE s4.txt IS A LINK"),
        Refused("h1.txt", "FILE h1.txt IS A LINK"),
        Refused("folder.txt", "folder.txt IS NO PLAIN FILE"),
        // A dump that may be made is written aside, and not through what lies under the name that it is written to
        // first. The record is too short for the gain.
        {"FILE 72\nANALYSIS DO_FFT\nANALYSIS DUMP_FFT 3 ASIDE.TXT\nANALYSIS GAIN 1 1",
         "*** RECORD OF 2 SAMPLES TOO SHORT FOR ANALYSIS GAIN, WHICH NEEDS 20\n", "FILE SAVED\n"},
        // A record that is a FIFO is refused at once, and no writer is waited for.
        {"FILE 94\nANALYSIS DO_FFT", "*** ERROR WHILE READING C:\\QV\\TestResults\\94.DAT    6 FROM DISK\n"},
        // Records read one after the other, which a window that is slow to take them must not run out of elements.
        {"FILE 1\nFILE 3\nFILE 5\nFILE 8\nFILE 71\nFILE 1\nANALYSIS DO_FFT\nANALYSIS DUMP_FFT 5 s1.txt",
         "*** INVALID ANALYSIS DUMP_FFT LINE IN ANALYSIS SCRIPT FILE - FILE s1.txt IS A LINK\n"},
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
    const std::map<fs::path, std::string> before = Contents(Results());
    const std::optional<std::string> surveyParameters = ReadTextFile(parameters);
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
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string title = fmt::format("TEST {} Hostile\n", i + 1);
        const std::size_t start = std::min(report.find(title), report.size());
        const std::string part = report.substr(start, report.find("\nTEST ", start + 1) - start);
        EXPECT_THAT(part, HasSubstr(cases[i].reported)) << cases[i].lines;
    }
    EXPECT_THAT(report, HasSubstr("no power line frequencies rejected\n"));
    EXPECT_THAT(report, testing::Not(HasSubstr("Hz power line frequencies rejected")));
    EXPECT_FALSE(std::filesystem::exists(Results() / "INACTIVE.TXT"));
    EXPECT_THAT(frame.Boxes(), testing::Contains("CANNOT FIND EXPECTED CHANNEL TO DUMP FFT"));
    // The run leaves what it found as it was, but the name that the dump was written under first, and the index,
    // which names this run's report first.
    std::map<fs::path, std::string> after = Contents(Results());
    EXPECT_EQ(after.erase("ASIDE.TXT.new"), 0u);
    EXPECT_THAT(after["ASIDE.TXT"], testing::StartsWith("   0.00000 "));
    EXPECT_THAT(after["Test_File_Names.Index.csv"], testing::EndsWith("\nC:\\QV\\TestResults\\OLDSURVEY.csv\n"));
    for (const auto& [name, was] : before) {
        if (name != "ASIDE.TXT.new" && name != "Test_File_Names.Index.csv") {
            EXPECT_EQ(after[name], was) << name;
        }
    }
    EXPECT_EQ(ReadTextFile(parameters), surveyParameters);
    EXPECT_FALSE(fs::exists(Folder() / "escaped.txt"));
    // The windows were shown the records, and keep only the last.
    EXPECT_GT(busy.taken, 0);
    busy.LetGo();
    EXPECT_TRUE(AllElementsFree());
}

// The run's own reports under names that lead elsewhere, and a script that is a FIFO: the run writes each report
// under its own name, never through it, and reads no script from a FIFO.
TEST_F(AnalysisFixture, TheRunsReportsWriteThroughNoLinkAndAScriptThatIsAFifoIsNoScript)
{
    Generate();
    const fs::path parameters = Folder() / "Survey Parameters" / "QV_Survey.prm";
    fs::create_directories(parameters.parent_path());
    ASSERT_TRUE(WriteWholeFile(parameters, AsBytes(std::string_view("[Survey]\nLine=7\n"))));
    const auto symlink = [](std::string target) {
        return [target](const fs::path& name) { fs::create_symlink(target, name); };
    };
    const auto hardLink = [](std::string target) {
        return [target](const fs::path& name) { fs::create_hard_link(name.parent_path() / target, name); };
    };
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"LONG.RPT", symlink("3.dat")},
        {"LONG.RPT", hardLink("3.dat")},
        {"SHORT.RPT", symlink("../Survey Parameters/QV_Survey.prm")},
        {"SHORT.RPT", hardLink("hostile.txt")},
        {"LONG.TMP", symlink("5.dat")},
        {"LONG.TMP", hardLink("5.dat")},
        {"Test_File_Names.Index.csv", hardLink("1.dat")},
    };
    for (const Case& hostile : cases) {
        frame.Clear();
        for (const fs::directory_entry& entry : fs::directory_iterator(Results()))
            if (entry.path().extension() == ".RPT" || entry.path().extension() == ".TMP" ||
                entry.path().extension() == ".csv")
                fs::remove(entry.path());
        ASSERT_TRUE(UseScript("hostile.txt", "TITLE REPORTS\nTEST 1 Gain\nSIGNAL_TYPE SINE 31.25 100 0\n"
                                             "DRIVE DIFF ALL\nFILE 1\nANALYSIS DO_FFT\nANALYSIS GAIN 1 1\nREM\n"));
        const std::string& name = hostile.name;
        hostile.make(Results() / name);
        std::map<fs::path, std::string> before = Contents(Results());
        const std::optional<std::string> surveyParameters = ReadTextFile(parameters);
        ASSERT_TRUE(Analyse()) << name;

        std::map<fs::path, std::string> after = Contents(Results());
        for (const auto& [file, was] : before) {
            const std::string extension = file.extension().string();
            if (extension != ".RPT" && extension != ".TMP" && extension != ".csv") {
                EXPECT_TRUE(after[file] == was) << name << " wrote over " << file;
            }
        }
        EXPECT_EQ(ReadTextFile(parameters), surveyParameters) << name;
        if (fs::exists(Results() / name)) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Results() / name))) << name;
            EXPECT_EQ(fs::hard_link_count(Results() / name), 1u) << name;
        }
        EXPECT_THAT(Report("LONG.RPT"), HasSubstr("TEST 1 Gain")) << name;
    }

    // A script that is a FIFO is not read, whether or not something would write into it.
    frame.Clear();
    const fs::path script = Results() / "pipe.txt";
    ASSERT_EQ(mkfifo(script.c_str(), 0600), 0);
    run.scriptPath = "C:\\QV\\TestResults\\pipe.txt";
    {
        const FifoWriter writer(script);
        Analyse();
    }
    EXPECT_THAT(frame.LogLines(), testing::Not(testing::Contains(HasSubstr("TEST RESULT"))));
}
