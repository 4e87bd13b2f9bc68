// DSP_COEF and TRIG_TBL: the boards' signal processors run a FIR filter over a known series, or check their
// correlation tables, and each acquisition unit leaves the results of its boards of twelve channels in a file.

#include "diagnostics/instrument/analysis/analysis_words.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "diagnostics/instrument/script/unit_files.h"
#include "model/config/init_info.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/text.h"

#include <charconv>
#include <optional>

namespace {

constexpr int kMaxSeriesValues = 12288;
// The filter's output holds this many values more than its input.
constexpr int kFilterTail = 2752;
constexpr int kBoardChannels = 12;
constexpr int kOpenAttempts = 20;

// The lines of a result file, read one after the other.
class ResultLines {
public:
    explicit ResultLines(const std::string& text) : m_lines(Split(text, '\n')) {}

    std::optional<std::vector<std::string_view>> Next()
    {
        if (m_next >= m_lines.size())
            return std::nullopt;
        return Tokens(m_lines[m_next++]);
    }

private:
    std::vector<std::string_view> m_lines;
    std::size_t m_next = 0;
};

std::optional<int> Integer(std::string_view word)
{
    return ParseNumber<int>(word);
}

// The integers at the start of each line, up to the first line without one.
std::vector<int> ReadIntegers(const std::string& text, std::size_t limit)
{
    std::vector<int> values;
    for (std::string_view line : Split(text, '\n')) {
        const auto words = Tokens(line);
        const auto value = words.empty() ? std::nullopt : Integer(words.front());
        if (!value || values.size() == limit)
            break;
        values.push_back(*value);
    }
    return values;
}

// The share of the board's values that equal the reference, in percent; nothing when its results cannot be read.
std::optional<float> ScoreFirResult(ResultLines& file, int board, int& slot, int count, std::span<const int> reference,
                                    const std::function<void(std::string_view)>& log)
{
    const auto first = file.Next();
    const auto number = first && first->size() >= 2 ? Integer((*first)[0]) : std::nullopt;
    const auto slotNumber = first && first->size() >= 2 ? Integer((*first)[1]) : std::nullopt;
    if (!number || !slotNumber) {
        log("*** CANNOT READ BOARD AND SLOT NUMBERS\n");
        return std::nullopt;
    }
    if (*number != board) {
        log("*** ERROR TO FIND MATCHED BOARD\n");
        return std::nullopt;
    }
    slot = *slotNumber;
    const int values = count + kFilterTail;
    int mismatches = 0;
    for (int i = 0; i < values; ++i) {
        const auto line = file.Next();
        const auto value = line && !line->empty() ? Integer(line->front()) : std::nullopt;
        if (!value) {
            log("*** ERROR TO READ TEST RESULTS\n");
            return std::nullopt;
        }
        mismatches += *value != reference[static_cast<std::size_t>(i)];
    }
    return static_cast<float>((1.0 - static_cast<double>(mismatches) / values) * 100);
}

struct TrigResult {
    int slot = 0;
    int failure = 0;
    std::array<float, 4> values{};
};

std::optional<TrigResult> ReadTrigResult(ResultLines& file, int board, const std::function<void(std::string_view)>& log)
{
    const auto first = file.Next();
    if (!first || first->size() < 3 || !Integer((*first)[0]) || !Integer((*first)[1]) || !Integer((*first)[2])) {
        log("*** CANNOT READ BOARD/SLOT NUMBERS AND FAILURE CODE\n");
        return std::nullopt;
    }
    if (*Integer((*first)[0]) != board) {
        log("*** ERROR TO FIND MATCHED BOARD\n");
        return std::nullopt;
    }
    TrigResult result{*Integer((*first)[1]), *Integer((*first)[2])};
    for (float& value : result.values) {
        const auto line = file.Next();
        const auto number = line && !line->empty() ? ParseNumber<float>(line->front()) : std::nullopt;
        if (!number) {
            log("*** ERROR TO READ TEST RESULTS\n");
            return std::nullopt;
        }
        value = *number;
    }
    return result;
}

// The channels of each acquisition unit, in the order of lines and units: each unit leaves one result file.
std::vector<int> UnitChannelCounts(const CInitInfo& system)
{
    std::vector<int> units;
    for (int line = 0; line < system.GetNumLines(); ++line) {
        const CBrenloSegment& segment = system.m_Lines[static_cast<std::size_t>(line)];
        for (int unit = 0; unit < segment.m_nNumBrenlos; ++unit) {
            const CBrenlo& brenlo = segment.m_Units[static_cast<std::size_t>(unit)];
            int channels = 0;
            for (int board = 0; board < brenlo.m_nNumBoards; ++board)
                channels += segment.m_Boards[static_cast<std::size_t>(brenlo.m_nFirstBoard + board)].m_nChannels;
            units.push_back(channels);
        }
    }
    return units;
}

} // namespace

// How the boards' results are walked, unit by unit and board by board.
struct UnitWalk {
    std::function<std::optional<std::string>(int unit)> read; // the unit's result file, or nothing
    std::function<void(std::string_view text)> write;         // to the long report
    std::function<void(std::string_view text)> status;        // the progress text
    std::function<void(std::string_view text)> log;           // to the survey log
    const char* progress;                                     // with the unit and the running board number
};

namespace {

// Hands each board of twelve channels its results. A board whose results cannot be read passes its unit's remaining
// boards over; false when any file or board was missing.
template <class ScoreBoard>
bool ScoreEveryBoard(const std::vector<int>& units, const UnitWalk& walk, ScoreBoard score)
{
    bool complete = true;
    for (int unit = 0, board = 0; unit < static_cast<int>(units.size()); ++unit) {
        const int boards = units[static_cast<std::size_t>(unit)] / kBoardChannels;
        const auto text = walk.read(unit);
        if (!text) {
            complete = false;
            board += boards;
            continue;
        }
        ResultLines file(*text);
        for (int index = 0; index < boards; ++index) {
            ++board;
            walk.status(fmt::sprintf(walk.progress, unit + 1, board));
            if (!score(file, index, unit + 1, board)) {
                walk.write("... Skipped\n");
                complete = false;
                board += boards - index - 1;
                break;
            }
        }
    }
    return complete;
}

} // namespace

bool CTestAnalysis::StartDspTest(DspSelfTest test)
{
    const bool fir = test == DspSelfTest::FirFilter;
    Status(fir ? "Running DSP FIR Filter Test Code on Seismograph(s)..."
               : "Running DSP Trig Table Test Code on Seismograph(s)...");
    if (m_services.startDspSelfTest && !m_services.startDspSelfTest(test)) {
        LogLine(fir ? "*** ERROR WHILE SETTING SEISMOGRAPH(S) IN DSP COEFFICIENT TEST\n"
                    : "*** ERROR WHILE SETTING SEISMOGRAPH(S) IN DSP TRIG TABLE TEST\n");
        return false;
    }
    Status("Waiting for Test Result from Seismograph(s)...");
    switch (m_driver.WaitForNewData(std::chrono::milliseconds(20000))) {
    case TestAnalysisDriver::Wait::NewData: return true;
    case TestAnalysisDriver::Wait::Aborted: return false;
    case TestAnalysisDriver::Wait::TimedOut: break;
    }
    LogLine(fir ? "*** TIME OUT WHILE GETTING DSP COEFFICIENT TEST RESULT FROM SEISMOGRAPH(S)\n"
                : "*** TIME OUT WHILE GETTING DSP TRIG TABLE TEST RESULT FROM SEISMOGRAPH(S)\n");
    return false;
}

bool CTestAnalysis::OnDspCoef(std::string_view line)
{
    Echo(line);
    WriteLong("\n");
    WriteLong(line);
    const ScriptWords words(line);
    if (words.Count() < 5) {
        LogLine("*** INVALID ANALYSIS DSP_COEF LINE IN ANALYSIS SCRIPT FILE\n");
        return false;
    }
    // The series and its reference lie in MW, and nowhere else.
    for (int i : {2, 3})
        if (!IsPlainFileName(words.Word(i))) {
            LogLine(fmt::sprintf("*** INVALID FILE NAME %s IN ANALYSIS DSP_COEF LINE\n", words.Word(i)));
            return false;
        }
    const std::optional<float> limitValue = NumberValue(words.Word(4), "DSP_COEF");
    if (!limitValue)
        return false;
    const float limit = *limitValue;

    Status("Reading Test Ser/Ref Files...");
    const std::string seriesPath = m_services.programFolder + "\\MW\\" + std::string(words.Word(2));
    const std::string referencePath = m_services.programFolder + "\\MW\\" + std::string(words.Word(3));
    const auto seriesText = ReadTextFile(ResolvePath(seriesPath));
    if (!seriesText) {
        LogLine(fmt::sprintf("*** TEST SERIES FILE %s NOT FOUND\n", seriesPath));
        return false;
    }
    const auto referenceText = ReadTextFile(ResolvePath(referencePath));
    if (!referenceText) {
        LogLine(fmt::sprintf("*** TEST REFERENCE FILE %s NOT FOUND\n", referencePath));
        return false;
    }
    const int count = static_cast<int>(ReadIntegers(*seriesText, kMaxSeriesValues + 2).size()) - 1;
    if (count > kMaxSeriesValues) {
        LogLine(fmt::sprintf("*** TOTAL NUMBER OF VALUES IN TEST SERIES CAN NOT EXCEED %d\n", kMaxSeriesValues));
        return false;
    }
    WriteLong(fmt::sprintf("NUMBER OF VALUES IN TEST SERIES IS %d\n", count));
    const std::vector<int> reference = ReadIntegers(*referenceText, kMaxSeriesValues + kFilterTail + 1);
    if (count < 0 || static_cast<int>(reference.size()) != count + kFilterTail) {
        LogLine(
            fmt::sprintf("*** NUMBER OF VALUES IN SERIES/REFERENCE FILE NOT MATCH - %d/%d", count, reference.size()));
        return false;
    }
    if (!StartDspTest(DspSelfTest::FirFilter))
        return false;

    Status("Analyzing DSP FIR Filter Coefficients...");
    ReportColumn& column = m_columns[0];
    const UnitWalk walk = Walk("DSP FIR TEST", "Analyzing test for Unit %d/Board %d...",
                               "BRD NO.  SLAVE NO. SLOT NO.       PASSED VALUES(%)\n");
    int boards = 0;
    const bool complete = ScoreEveryBoard(
        UnitChannelCounts(m_services.system), walk, [&](ResultLines& file, int index, int unit, int board) {
            int slot = 0;
            const auto score = ScoreFirResult(file, index, slot, count, reference, walk.log);
            if (!score)
                return false;
            ++boards;
            const bool passed = *score >= limit;
            WriteLong(
                fmt::sprintf(passed ? "%4d %9d %9d %20.2f\n" : "%4d %9d %9d %20.2f***\n", board, unit, slot, *score));
            if (!passed) {
                const float deviation = std::abs(limit - *score);
                column.Fail({board - 1, *score, deviation}, false);
                if (deviation > column.worstCaseValue) {
                    column.worstCaseValue = deviation;
                    column.worstCaseChannel = board - 1;
                }
            }
            return true;
        });
    if (!complete)
        return false;
    WriteLong(column.failCount == 0 ? std::string("WORST CASE BOARD:    NONE\n")
                                    : fmt::sprintf("WORST CASE BOARD: %7d\n", column.worstCaseChannel + 1));
    WritePassFail(fmt::sprintf("DSP FIR FILTER COEFFICIENTS SPECIFICATION ( >= %6.2f%% )\n", limit), column.passed,
                  boards);
    if (column.failCount > 0) {
        ReportFailed(column, 0, true);
        m_bLineFailed = true;
    }
    return true;
}

bool CTestAnalysis::OnTrigTbl(std::string_view line)
{
    Echo(line);
    WriteLong("\n");
    WriteLong(line);
    if (!StartDspTest(DspSelfTest::TrigTables))
        return false;
    Status("Analyzing DSP Correlation \nTrigonometric Tables...");
    ReportColumn& column = m_columns[0];
    const UnitWalk walk = Walk("DSP TRIG TABLE TEST", "Analyzing Test for Unit %d/Board %d...",
                               "BRD NO.  SLAVE NO. SLOT NO.    64K TRIG TABLE       48K TRIG TABLE\n");
    int boards = 0;
    const bool complete = ScoreEveryBoard(
        UnitChannelCounts(m_services.system), walk, [&](ResultLines& file, int index, int unit, int board) {
            const auto result = ReadTrigResult(file, index, walk.log);
            if (!result)
                return false;
            ++boards;
            const auto& y = result->values;
            const bool table64 = (result->failure & 0x3) != 0, table48 = (result->failure & 0xc) != 0;
            const std::string first = table64 ? fmt::sprintf("    %8.5f,%8.5f***", y[0], y[1]) : "           PASSED";
            const std::string second = table48
                                           ? (table64 ? " " : "        ") + fmt::sprintf("%8.5f,%8.5f***", y[2], y[3])
                                           : (table64 ? "        PASSED" : "               PASSED");
            WriteLong(fmt::sprintf("%4d %9d %9d%s%s\n", board, unit, result->slot, first, second));
            if (result->failure != 0) {
                // A code without a known table's bits still fails its board, deviating by 0.
                const float deviation = (table64 ? std::abs(y[0]) + std::abs(y[1]) : 0.0f) +
                                        (table48 ? std::abs(y[2]) + std::abs(y[3]) : 0.0f);
                column.Fail({board - 1, deviation, deviation}, false);
                if (deviation > column.worstCaseValue) {
                    column.worstCaseValue = deviation;
                    column.worstCaseChannel = board - 1;
                }
            }
            return true;
        });
    if (!complete)
        return false;
    WritePassFail("DSP CORRELATION TRIGONOMETRIC TABLE SPECIFICATION\n", column.passed, boards);
    if (column.failCount > 0) {
        ReportFailed(column, 0, true);
        m_bLineFailed = true;
    }
    return true;
}

UnitWalk CTestAnalysis::Walk(std::string_view test, const char* progress, std::string_view head)
{
    // The table of boards starts afresh.
    m_columns[0].Reset(0);
    WriteLong(head);
    return {.read = [this, test](int unit) { return ReadUnitResult(unit, test); },
            .write = [this](std::string_view text) { WriteLong(text); },
            .status = [this](std::string_view text) { Status(text); },
            .log = [this](std::string_view text) { LogLine(text); },
            .progress = progress};
}

std::optional<std::string> CTestAnalysis::ReadUnitResult(int unit, std::string_view test)
{
    const std::string path = m_services.tempComFolder + "\\" + DspResultFileName(unit);
    const std::string reading = fmt::sprintf("Reading File %s...", path);
    Status(reading);
    std::string progress = reading;
    std::optional<std::string> text;
    for (int attempt = 1; attempt <= kOpenAttempts && !(text = ReadTextFile(ResolvePath(path))); ++attempt) {
        progress += fmt::sprintf("%d.", attempt);
        Status(progress);
        if (m_driver.PollAbort())
            break;
        Clock::Sleep(std::chrono::seconds(1));
    }
    if (!text)
        LogLine(fmt::sprintf("*** CANNOT OPEN %s IN %s\n", path, test));
    // A later run must not read these results again.
    std::error_code error;
    std::filesystem::remove(ResolvePath(path), error);
    return text;
}
