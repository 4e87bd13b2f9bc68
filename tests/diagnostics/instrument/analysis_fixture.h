#pragma once

// A controller with one line of two acquisition units (three boards of eight channels each), the records of a test
// run from the record generator, and a run that hands them to the analysis.

#include "diagnostics/instrument/analysis/test_analysis.h"
#include "model/config/init_info.h"
#include "network/acquisition/delivery/window_mailboxes.h"
#include "platform/drives.h"
#include "platform/event.h"
#include "platform/file.h"
#include "support/frame/fake_frame.h"
#include "support/harness/tools.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <regex>

inline constexpr int kTestChannels = 48;

class FakeRun : public TestAnalysisDriver {
public:
    bool IsReanalysis() const override { return reanalysis; }
    bool IsLineTestMode() const override { return lineTest; }
    std::string AnalysisScriptPath() const override { return scriptPath; }
    float LineFrequency() const override { return lineFrequency; }
    const TestSystemLayout& TestSystems() const override { return systems; }
    int AcquisitionSeconds() const override { return 42; }
    bool PollAbort() override
    {
        if (++polls == abortAtPoll)
            aborted = true;
        return aborted;
    }
    bool IsAborted() const override { return aborted; }
    void SetStatusText(std::string_view text) override
    {
        statusTexts.emplace_back(text);
        if (text == abortOnStatus) {
            aborted = true;
            pollsAtAbort = polls;
        }
    }
    void SetProgressCaption(std::string_view) override {}
    void HideCancel() override { cancelHidden = true; }
    Wait WaitForNewData(std::chrono::milliseconds timeout) override
    {
        waits.push_back(timeout);
        return newData.Wait(boardsSilent ? std::chrono::milliseconds(0) : timeout) ? Wait::NewData : Wait::TimedOut;
    }

    bool reanalysis = false;
    bool lineTest = false;
    std::string scriptPath = "C:\\QV\\TestResults\\analys.txt";
    float lineFrequency = 0;
    TestSystemLayout systems{.systems = {{.version = "1.31",
                                          .configuration = 0x1F,
                                          .firstChannel = 1,
                                          .lastChannel = 60,
                                          .testedChannels = kTestChannels}},
                             .testedChannels = kTestChannels,
                             .largestSystemChannels = kTestChannels};
    int abortAtPoll = -1;
    std::string abortOnStatus; // the operator cancels as this text shows
    int polls = 0;
    int pollsAtAbort = 0; // how often the run had asked whether to go on when it was cancelled
    bool aborted = false;
    bool cancelHidden = false;
    std::vector<std::string> statusTexts;
    std::vector<std::chrono::milliseconds> waits;
    bool boardsSilent = false; // the wait for the boards' results runs out at once
    Event newData;
};

class AnalysisFixture : public testing::Test {
protected:
    AnalysisFixture()
    {
        CBrenloSegment& line = system.m_Lines[0];
        system.m_nNumQuarvelLines = 1;
        for (int unit = 0; unit < 2; ++unit) {
            CBrenlo& brenlo = line.m_Units[static_cast<std::size_t>(line.m_nNumBrenlos++)];
            brenlo.m_nFirstBoard = line.m_nNumQuarvels;
            brenlo.m_nNumBoards = 3;
            for (int board = 0; board < 3; ++board) {
                line.m_Boards[static_cast<std::size_t>(line.m_nNumQuarvels++)].m_nChannels = 8;
                ++system.m_nNumQuarvels;
                ++system.m_nNumSlaves;
                system.m_nNumChannels += 8;
            }
        }
        system.NumberChannels();
        EXPECT_TRUE(pool.CreateElements(5, 16384, kTestChannels));
        params.m_LogFileTitle = "Line 7, North.log";
        params.m_fileType = FileType::Seg2;
        std::filesystem::create_directories(Folder() / "TempCom");
    }

    static std::filesystem::path Folder() { return ResolvePath("C:\\QV"); }
    static std::filesystem::path Results() { return Folder() / "TestResults"; }

    // Writes `text` as the script `name` among the results, and has the run analyse it.
    bool UseScript(std::string_view name, std::string_view text)
    {
        run.scriptPath = "C:\\QV\\TestResults\\" + std::string(name);
        return WriteWholeFile(Results() / name, AsBytes(text));
    }

    // Writes the records and scripts; gives what the analysis should find.
    QJsonObject Generate(std::vector<std::string> options = {})
    {
        options.insert(options.begin(), {Folder().string(), "--channels", std::to_string(kTestChannels)});
        const ProgramRun run = RunPython("sim/records/make_test_records.py", options);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return QJsonDocument::fromJson(QByteArray::fromStdString(run.output)).object();
    }

    TestAnalysisServices Services()
    {
        return {.pool = pool,
                .params = std::make_shared<const CParams>(params),
                .system = system,
                .windows = windows,
                // The boards' self-test: their results arrive in TempCom, as the units would send them.
                .startDspSelfTest =
                    [this](DspSelfTest test) {
                        const auto from = test == DspSelfTest::FirFilter ? Folder() / "dsp" : Folder() / "dsp" / "trig";
                        for (const char* name : {"AutoTest.001", "AutoTest.002"})
                            std::filesystem::copy_file(from / name, Folder() / "TempCom" / name);
                        run.newData.Set();
                        return true;
                    },
                .paramsFolder = "C:\\QV",
                .programFolder = "C:\\QV",
                .tempComFolder = "C:\\QV\\TempCom"};
    }

    bool Analyse()
    {
        CTestAnalysis analysis(Services(), run);
        return analysis.RunAnalysis();
    }

    static std::string Report(std::string_view name) { return ReadTextFile(Results() / name).value_or(""); }

    // The rows of a table in LONG.RPT, from the line that begins with `start`, by channel: the numbers of each row.
    static std::map<int, std::vector<std::string>> Rows(const std::string& report, std::string_view start,
                                                        bool last = false)
    {
        std::map<int, std::vector<std::string>> rows;
        const auto from = last ? report.rfind(start) : report.find(start);
        if (from == std::string::npos)
            return rows;
        const std::regex row(R"(^ *(\d+) +(.*)$)");
        std::istringstream lines(report.substr(from));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line) && !line.starts_with("WORST") && !(line.find("MEAN:") != std::string::npos)) {
            std::smatch match;
            if (!std::regex_match(line, match, row))
                continue;
            std::istringstream words(match[2].str());
            std::vector<std::string>& values = rows[std::stoi(match[1].str())];
            for (std::string word; words >> word;)
                values.push_back(word);
        }
        return rows;
    }

    static float Number(const std::string& word) { return std::stof(word.substr(0, word.find('*'))); }
    static bool Marked(const std::string& word) { return word.ends_with("***"); }

    // Two reports of the same records find the same, channel by channel, but where each format puts the peaks.
    static void ExpectSameMeasures(const std::string& first, const std::string& second)
    {
        for (const std::string& report : {first, second})
            ASSERT_THAT(report, testing::ContainsRegex("TEST RESULT +12 TEST\\(S\\) FAILED\n"));
        for (std::string_view head :
             {"CHAN    TEST      PEAK AMPLITUDE", "CHAN  FNDMTL             FIRST FIVE",
              "CHAN   RMS VALUE   CROSS TALK", "CHAN   PEAK LOCATION   TIMING ERROR", "CHAN         MEASURED FREQ (HZ)",
              "CHAN          DC OFFSET (mV)", "CHAN   RMS VALUE (mV)   REJECTION (dB)"}) {
            const auto rows = Rows(first, head), others = Rows(second, head);
            ASSERT_EQ(rows.size(), others.size()) << head;
            const bool timing = head.find("PEAK LOCATION") != std::string_view::npos;
            for (const auto& [channel, row] : rows) {
                const std::vector<std::string>& other = others.at(channel);
                ASSERT_EQ(row.size(), other.size()) << head << channel;
                // IBM floats are a little coarser than IEEE ones.
                for (std::size_t i = timing ? 1 : 0; i < row.size(); ++i) {
                    EXPECT_EQ(Marked(row[i]), Marked(other[i])) << head << channel;
                    if (std::isnan(Number(row[i])))
                        continue;
                    EXPECT_NEAR(Number(row[i]), Number(other[i]),
                                (timing ? 0.1 : 0.02) + 0.001 * std::abs(Number(row[i])))
                        << head << " channel " << channel << " column " << i;
                }
            }
        }
    }

    bool AllElementsFree() const
    {
        for (int i = 0; i < pool.Size(); ++i)
            if (pool.At(i).GetInUseFlags() != 0)
                return false;
        return true;
    }

    FakeFrame frame;
    CInitInfo system;
    CParams params;
    DataElementPool pool;
    FakeRun run;
    WindowMailboxes* windows = nullptr; // the shot and spectral windows, when a test opens them
};
