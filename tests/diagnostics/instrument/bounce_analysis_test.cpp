#include "analysis_fixture.h"
#include "sim/boards/physics/bounce.h"
#include "storage/formats/record_files.h"
#include "support/records/test_records.h"

#include <fstream>
#include <set>

using testing::HasSubstr;

namespace {

constexpr sim::Geophone kPhone{.frequency = 14, .damping = 0.6, .resistance = 1000, .sensitivity = 0.4, .mass = 9};
constexpr int kOpen = 10, kLow = 20, kHeavy = 25, kDead = 30;

// Geophones whose resistance differs from kPhone's.
using Resistances = std::map<int, double>;

// A 10 Hz geophone among 14 Hz ones, and one line with 20 % more resistance than the others.
sim::Geophone PhoneOf(int channel, const Resistances& resistances = {})
{
    sim::Geophone phone = kPhone;
    if (resistances.contains(channel))
        phone.resistance = resistances.at(channel);
    if (channel == kLow)
        phone.frequency = 10;
    if (channel == kHeavy)
        phone.resistance = 1200;
    return phone;
}

// A bounce record of the spread, driven at 5 V by the internal test system, saved as the run would save it. A
// `clipped` channel has 8 kOhm across its pair, and its step runs into the converter's range.
void SaveBounceRecord(int fileNumber, int clipped = 0, const Resistances& resistances = {})
{
    std::vector<sim::Trace> traces;
    for (int channel = 1; channel <= kTestChannels; ++channel) {
        sim::LineUnderTest line{.phone = PhoneOf(channel, resistances)};
        if (channel == kOpen)
            line.fault = sim::LineFault::Open;
        if (channel == kDead)
            line.fault = sim::LineFault::Dead;
        if (channel == clipped)
            line = {.fault = sim::LineFault::Leaky, .leakOhms = 8000};
        traces.push_back(sim::BounceTrace({.drive = 5}, line, {}, channel));
        if (channel == clipped) {
            const float range = 0.6f * std::ranges::min(traces.back());
            for (float& sample : traces.back())
                sample = std::max(sample, range);
        }
    }
    auto record =
        MakeTestRecord(kTestChannels, 4000, 250'000, [&](int trace, int sample) { return traces[trace][sample]; });
    record->m_fileType = FileType::Seg2;
    std::ranges::fill(record->m_ScaleFactors, 1.0f);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*record, "C:\\QV\\TestResults", fileNumber, segY).Ok());
}

void WriteScript(const std::filesystem::path& folder, const std::string& bounceFit, std::string_view more = "")
{
    std::ofstream(folder / "analys.txt")
        << "TITLE HALVORN GEOPHONE TEST\nSETUP 48 0 48\nTEST 1 Bounce\nSIGNAL_TYPE BOUNCE 5000 1\nDRIVE OUT ALL\n"
           "FILE 1\n"
        << bounceFit << "\n"
        << more;
}

// The lines of a table, from its head to the first blank line.
std::vector<std::string> TableLines(const std::string& report, std::string_view head)
{
    std::vector<std::string> lines;
    std::istringstream in(report.substr(std::min(report.find(head), report.size())));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && !line.empty() && !line.starts_with(" ABSOLUTE"))
        lines.push_back(line);
    return lines;
}

std::vector<int> ChannelsEndingWith(const std::vector<std::string>& lines, std::string_view end)
{
    std::vector<int> channels;
    for (const std::string& line : lines)
        if (line.ends_with(end))
            channels.push_back(std::stoi(line));
    return channels;
}

} // namespace

TEST_F(AnalysisFixture, TheBounceFitJudgesEachGeophoneOfTheSpread)
{
    std::filesystem::create_directories(Results());
    SaveBounceRecord(1);
    WriteScript(Results(), "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 900 1300 13 15 0.6 0.8 0.3 0.5 0 0 9 0");
    ASSERT_TRUE(Analyse());
    const std::string report = Report("LONG.RPT");
    const auto rows = Rows(report, "Chan    Resistance");
    for (int channel = 1; channel <= kTestChannels; ++channel) {
        if (channel == kDead) {
            EXPECT_FALSE(rows.contains(channel)) << "a dead channel shows no release";
            continue;
        }
        ASSERT_TRUE(rows.contains(channel)) << channel;
        const std::vector<std::string>& row = rows.at(channel);
        if (channel == kOpen) {
            EXPECT_THAT(row, testing::Contains(HasSubstr("OPEN"))) << channel;
            continue;
        }
        ASSERT_EQ(row.size(), 5u) << channel;
        const auto truth = sim::ExpectedBounce({.drive = 5}, {.phone = PhoneOf(channel)});
        EXPECT_NEAR(Number(row[0]), truth.resistance, 0.01 * truth.resistance) << channel;
        EXPECT_NEAR(Number(row[2]), truth.damping, 0.01) << channel;
        EXPECT_NEAR(Number(row[3]), truth.sensitivity, 0.01) << channel;
        EXPECT_EQ(Marked(row[1]), channel == kLow) << channel;
        EXPECT_NEAR(Number(row[1]), truth.frequency, 0.01 * truth.frequency) << channel;
    }
    EXPECT_THAT(report, HasSubstr("BOUNCE AMPLITUDE, mV: 5000"));
    EXPECT_THAT(report, testing::ContainsRegex("NATURAL FREQUENCY SPECIFICATION \\(    14.0\\+/-     1.0 Hz \\) +"
                                               "\\*\\*\\*FAILED"));
    // The open line and the one without a release are named wherever they fail a column.
    EXPECT_THAT(Report("SHORT.RPT"), testing::ContainsRegex("NATURAL FREQUENCY SPECIFICATION [^\n]+\n"
                                                            "FAILED CHANNEL\\(S\\):\n +10 +OPEN\n"
                                                            " +20 +(9\\.99|10\\.00)[0-9]*\n +30 +NO STEP\n"));
}

// The short report names the worst channels of a column, the farthest from the column's nominal value first,
// whichever side of it they lie on.
TEST_F(AnalysisFixture, TheBounceFitNamesTheWorstChannelsWorstFirst)
{
    std::filesystem::create_directories(Results());
    SaveBounceRecord(1, 0, {{3, 1600}, {5, 1350}, {7, 700}, {9, 1450}});
    WriteScript(Results(), "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 900 1300 13 15 0.6 0.8 0.3 0.5 0 0 9 0");
    ASSERT_TRUE(Analyse());
    EXPECT_THAT(Report("SHORT.RPT"), testing::ContainsRegex("RESISTANCE SPECIFICATION [^\n]+\n"
                                                            "TOTAL NUMBER OF FAILED CHANNEL IS 6[^\n]+\n"
                                                            " +10 +INFINITE\n +3 +1[56][0-9.]+\n +7 +[67][0-9.]+\n"));
}

// A step that ran into the converter's range tells that the line is open, and of no resistance: every list names the
// channel as clipped, and every column that it fails says so.
TEST_F(AnalysisFixture, AClippedLineIsReportedAsClippedAndNamedInEveryColumnThatItFails)
{
    constexpr int kClipped = 18;
    std::filesystem::create_directories(Results());
    SaveBounceRecord(1, kClipped);
    WriteScript(Results(), "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 900 1300 13 15 0.6 0.8 0.3 0.5 0 0 9 0",
                "TEST 2 Lines\nANALYSIS LINE_RESISTANCE 900 1300 3\n");
    ASSERT_TRUE(Analyse());
    const std::string report = Report("LONG.RPT"), summary = Report("SHORT.RPT");
    EXPECT_THAT(report, testing::ContainsRegex("\n +18 \"OPEN CHANNEL\\*\\*\\* \\(CLIPPED\\)\"\n"));
    EXPECT_THAT(report, testing::ContainsRegex("\n +18\\*\\*\\* +CLIPPED +OPEN CHANNEL\n"));
    for (const char* specification :
         {"LINE RESISTANCE SPECIFICATION   \\(", "NATURAL FREQUENCY SPECIFICATION", "DAMPING SPECIFICATION",
          "SENSITIVITY SPECIFICATION", "LINE RESISTANCE SPECIFICATION \\(  "})
        EXPECT_THAT(summary, testing::ContainsRegex(
                                 std::string(specification) +
                                 "[^\n]+\\*\\*\\*FAILED\n(FAILED CHANNEL\\(S\\):|TOTAL NUMBER [^\n]+)\n(.+\n)*"
                                 " +18 +CLIPPED\n"))
            << specification;
    EXPECT_THAT(summary, testing::Not(testing::ContainsRegex(" 18 +[0-9]")));
}

TEST_F(AnalysisFixture, ABounceFitLineWithTooFewValuesFails)
{
    std::filesystem::create_directories(Results());
    SaveBounceRecord(1);
    WriteScript(Results(), "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 900 1100 13 15 0.6 0.8 0.3 0.5 0 0 9");
    ASSERT_TRUE(Analyse());
    EXPECT_THAT(Report("LONG.RPT"), HasSubstr("*** WRONG ANALYSIS BOUNCEFIT FORMAT"));
}

TEST_F(AnalysisFixture, ThePhoneAndLineAnalysesMarkEachOutlierOnItsOwnRow)
{
    std::filesystem::create_directories(Results());
    SaveBounceRecord(1);
    WriteScript(Results(), "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 900 1300 13 15 0.6 0.8 0.3 0.5 0 0 9 0",
                // A refused line skips the rest of its test.
                "ANALYSIS PHONE_FREQUENCY 13 15 0.6 0.8 0.3 0.5\nANALYSIS PHONE_FIT 90 100 3\n"
                "TEST 2 Lines\nANALYSIS LINE_RESISTANCE 900 1100 3\nANALYSIS PHONE_FREQUENCY 13 15 0.6 0.8 0.3 0.5 3\n"
                "ANALYSIS PHONE_FIT 90 100 3\n");
    ASSERT_TRUE(Analyse());
    const std::string report = Report("LONG.RPT");
    EXPECT_THAT(Report("SHORT.RPT"), HasSubstr("1 TEST(S) SKIPPED"));

    // Behind an open line and a dead one, each mark stays on its own channel.
    const auto resistance = TableLines(report, "CHAN  LINE RESISTANCE (Ohm)");
    EXPECT_THAT(ChannelsEndingWith(resistance, "<--- OUTLIER"), testing::ElementsAre(kHeavy));
    EXPECT_THAT(ChannelsEndingWith(resistance, "OPEN CHANNEL"), testing::ElementsAre(kOpen));
    EXPECT_THAT(ChannelsEndingWith(resistance, "CAN NOT ESTIMATE GEOPHONE/LINE PARAMETERS"),
                testing::ElementsAre(kDead));
    EXPECT_THAT(report, HasSubstr("*** TOTAL OF NON-INETRPRETABLE CHANNELS:1"));
    EXPECT_THAT(report, testing::ContainsRegex("LINE RESISTANCE SPECIFICATION \\(    1000\\.0 Ohm \\+/-    100\\.0 "
                                               "Ohm \\) +\\*\\*\\*FAILED"));

    const auto phones = TableLines(report, "CHAN          PHONE FREQUENCY (Hz)");
    EXPECT_THAT(ChannelsEndingWith(phones, "<--- OUTLIER: FREQUENCY,DAMPING"), testing::ElementsAre(kLow));
    EXPECT_THAT(ChannelsEndingWith(phones, "OPEN CHANNEL"), testing::ElementsAre(kOpen));
    EXPECT_THAT(report, testing::ContainsRegex("PHONE FREQUENCY SPECIFICATION. MIN: +13.0 Hz MAX: +15.0 Hz +"
                                               "\\*\\*\\*FAILED"));
    EXPECT_THAT(TableLines(report, "CHAN          PHONE  RELIABILITY"), testing::Contains(HasSubstr("OPEN CHANNEL")));
}

// The sensitivity's specification line is the longest of the phone analysis: its verdict still fits, in both reports.
TEST_F(AnalysisFixture, AFailedSensitivityKeepsItsVerdict)
{
    std::filesystem::create_directories(Results());
    SaveBounceRecord(1);
    WriteScript(
        Results(), "ANALYSIS BOUNCEFIT 14 LIMITS 10 7.5 2.5 900 1300 13 15 0.6 0.8 0.3 0.5 0 0 9 0",
        "TEST 2 Phones\nANALYSIS LINE_RESISTANCE 900 1300 3\nANALYSIS PHONE_FREQUENCY 9 15 0.5 0.8 0.5 0.6 3\n");
    ASSERT_TRUE(Analyse());
    const std::regex failed(
        "\nPHONE SENSITIVITYG SPECIFICATION LIMITS\\. MIN: +0\\.500 MAX: +0\\.600 \\)\\*\\*\\*FAILED\n");
    for (const char* name : {"LONG.RPT", "SHORT.RPT"}) {
        const std::string report = Report(name);
        EXPECT_TRUE(std::regex_search(report, failed)) << name << "\n" << report;
        EXPECT_THAT(report,
                    HasSubstr("PHONE DAMPING SPECIFICATION LIMITS. MIN:    0.50 MAX:    0.80 )        PASSED\n"));
    }
}

// The bounce script judged by its outliers: the channels beyond the limits, open or without a release are the failed
// channels of the line test's verdict, and the short report names them.
TEST_F(AnalysisFixture, TheBounceScriptsVerdictCountsEveryBadChannel)
{
    std::filesystem::create_directories(Results());
    SaveBounceRecord(1);
    WriteScript(Results(), "ANALYSIS BOUNCEFIT 14 OUTLIERS 10 7.5 2.5 900 1300 13 15 0.6 0.8 0.3 0.5 90 100 9 0",
                "ANALYSIS PHONE_FIT 90 100 3\nANALYSIS LINE_RESISTANCE 900 1300 3\n"
                "ANALYSIS PHONE_FREQUENCY 13 15 0.6 0.8 0.3 0.5 3\n");
    run.lineTest = true;
    // Three bad channels of 48 are 6.25 %.
    for (const auto& [threshold, verdict] :
         std::vector<std::pair<double, std::string>>{{7, "OVERALL PASS (LESS THAN 7.0% CHANNELS FAILED)"},
                                                     {6, "OVERALL FAILURE (MORE THAN 6.0% CHANNELS FAILED)"}}) {
        params.m_CableParams.m_AcceptancePercent = threshold;
        ASSERT_TRUE(Analyse());
        const std::string report = Report("SHORTLN.RPT");
        EXPECT_THAT(report, HasSubstr(verdict + "\n")) << report;
        std::set<int> named;
        const std::regex row(R"(^ +(\d+) +\S.*$)");
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
            if (std::smatch match; std::regex_match(line, match, row))
                named.insert(std::stoi(match[1].str()));
        EXPECT_THAT(named, testing::ElementsAre(kOpen, kLow, kDead)) << report;
    }
}
