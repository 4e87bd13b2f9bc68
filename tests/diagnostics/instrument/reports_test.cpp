#include "diagnostics/instrument/reports/csv_report_converter.h"
#include "diagnostics/instrument/reports/report_files.h"
#include "diagnostics/instrument/reports/report_lines.h"
#include "platform/file.h"
#include "support/harness/test_home.h"

#include <cmath>

using testing::ElementsAre;

TEST(CsvReportConverter, TurnsTaggedLinesIntoRows)
{
    struct Case {
        std::vector<std::string_view> before; // header lines first
        std::string_view line;
        std::optional<std::string> row;
    };
    const std::vector<Case> cases{
        {{},
         "# SIGNAL_TYPE SINE 31.25 500",
         ",,,,,,,PARAMETERS,Sine frequency:,31.25\r\n,,,,,,,PARAMETERS,Sine amplitude (mv):,500"},
        {{}, "~ 12 0.51 0.77*", ",,,,,,,MEASUREMENT,12,0.51,,0.77 ,FAIL"},
        {{"#cols 3"}, "#sum MEAN:,0.52", ",,,,,,,SUMMARY,,,,MEAN:,0.52"},
        {{"#cols 500"}, "#sum X", ",,,,,,,SUMMARY," + std::string(91, ',') + "X"},
        {{}, "#head FIRST^SECOND", ",,,,,,,DEFINITION,FIRST\nSECOND"},
        {{},
         "#spec,DC OFFSET SPECIFICATION (mV),0.300000,FAILED",
         ",,,,,,,SPECIFICATION,DC OFFSET SPECIFICATION (mV),0.300000,FAILED"},
        {{}, "# TITLE \"LINE 7 TEST\" extra", ",,,,,,,PARAMETERS,Test script:,\"LINE 7 TEST\""},
        {{},
         "# ANALYSIS BOUNCEFIT 10 X 500",
         ",,,,,,,PARAMETERS,Geophone spec. frequency:,10\r\n,,,,,,,PARAMETERS,Open channel resistance threshold "
         "(KOhm):,500"},
        {{}, "# ACQ_PARMS 250", ",,,,,,,PARAMETERS,Sample Rate(usec):,250"},
        {{"#survey Line 7, North", "#date 14/Dec/14", "#ser 3", "#name \"Gain\""},
         "~ 1",
         " Line 7 North,,, 14/Dec/14,, 3, \"Gain\",MEASUREMENT,1"},
        {{}, "# UNKNOWN 1 2", std::nullopt},
        {{}, "# UNKNOWN WORD 1", std::nullopt},
        {{}, "~", std::nullopt},
        {{}, "#skip", std::nullopt},
        {{}, "#date 06/12/2014", std::nullopt},
    };
    for (const Case& c : cases) {
        CCsvReportConverter converter;
        for (std::string_view line : c.before)
            EXPECT_FALSE(converter.ConvertLine(line));
        EXPECT_EQ(converter.ConvertLine(c.line), c.row) << c.line;
    }
}

TEST(ReportLines, PadsThePassFailWordToItsColumnAndNeverLosesIt)
{
    const std::string notchBand = "NOTCH FILTER SPEC AT -40 dB (UPPER >   5.000 Hz & LOWER <  -5.000 Hz)";
    struct Case {
        std::string text, word, line;
    };
    const Case cases[] = {
        {"TEST 3\n", "PASSED\n", "TEST 3" + std::string(65, ' ') + "PASSED\n"},
        {std::string(70, 'x'), "PASSED\n", std::string(70, 'x') + " PASSED\n"},
        // A word that fills the blanks exactly meets the text.
        {std::string(71, 'x') + "\n", "PASSED\n", std::string(71, 'x') + "PASSED\n"},
        // Where it would cover the text, it follows it.
        {std::string(72, 'x'), "PASSED\n", std::string(72, 'x') + " PASSED\n"},
        {notchBand + "\n", "***FAILED\n", notchBand + " ***FAILED\n"},
        {std::string(1022, 'x'), "...SKIPPED\n", std::string(1022, 'x') + " ...SKIPPED\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadPassFailLine(c.text, c.word), c.line) << c.text;
}

TEST(ReportLines, KeepsTheThreeWorstChannelsWorstFirst)
{
    ReportColumn column;
    for (const auto& [channel, deviation] : {std::pair{3, 1.0f}, {7, 5.0f}, {9, 2.0f}, {12, 9.0f}, {7, 50.0f}})
        column.Fail({channel, deviation, deviation}, false);
    EXPECT_EQ(column.failCount, 5);
    EXPECT_FALSE(column.passed);
    std::vector<int> worst;
    for (int i = 0; i < 3; ++i)
        worst.push_back(column.worst[static_cast<std::size_t>(i)].channel);
    // Channel 7 is listed once, with the deviation that put it there.
    EXPECT_THAT(worst, ElementsAre(12, 7, 9));

    ReportColumn smallest;
    for (const auto& [channel, value] : {std::pair{1, 60.0f}, {2, 55.0f}, {3, 65.0f}})
        smallest.Fail({channel, value, value}, true);
    EXPECT_EQ(smallest.worst[0].channel, 2);
    EXPECT_EQ(smallest.worst[2].channel, 3);
}

TEST(ReportLines, ListsTheFailedChannelsInTheirPrecision)
{
    ReportColumn three;
    for (int channel : {0, 1, 2})
        three.Fail({channel, 0.5f * static_cast<float>(channel), 1.0f}, false);
    EXPECT_THAT(FailedChannelLines(three, 2, false),
                ElementsAre("FAILED CHANNEL(S):\n", "         1                 0.00\n",
                            "         2                 0.50\n", "         3                 1.00\n"));

    ReportColumn five;
    for (int board = 0; board < 5; ++board)
        five.Fail({board, 99.5f, static_cast<float>(board)}, false);
    five.Fail({9, std::nanf(""), 100}, false);
    const auto lines = FailedChannelLines(five, 0, true);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "TOTAL NUMBER OF FAILED BOARDS IS 6.  THE WORST THREE BOARDS ARE\n");
    EXPECT_EQ(lines[1], "        10         NOT A NUMBER\n");
    EXPECT_EQ(lines[2], "         5                   99\n");
}

TEST(ReportFiles, NameTheCsvReportAfterTheSurveyLog)
{
    EXPECT_EQ(CsvReportName("Line7.log", ".14_Dec_14", ".21_47_05"), "Line7.test.14_Dec_14.21_47_05.csv");
    EXPECT_EQ(CsvReportName("A.LOG", ".1", ".2"), "A.test.1.2.csv");
    EXPECT_EQ(CsvReportName("Survey", ".1", ".2"), "Survey.1.2.csv");
}

TEST(ReportFiles, SplitTheTemporaryReportAndIndexTheNewestFirst)
{
    const auto folder = TestHome();
    const auto temporary = folder / "LONG.TMP";
    const std::string tagged = "#date 14/Dec/14\n# ACQ_PARMS 250 1 0 \"FILTER OUT FILTER OUT\" 24\nreadable\n"
                               "~  1   0.5\n#spec X,PASSED\n";
    ASSERT_TRUE(WriteWholeFile(folder / "QV_Survey.tmp", AsBytes(std::string_view("Client: Hal, Vorn\nCrew : 7\n"))));
    const SubHeadings headings = ReadSubHeadings(folder / "QV_Survey.tmp");
    EXPECT_EQ(headings[0].label, "Client");
    EXPECT_EQ(headings[0].value, "Hal Vorn");
    EXPECT_EQ(headings[1].value, "7");

    std::vector<std::string> boxes, log;
    const ReportFileHooks hooks{.box = [&](std::string_view text) { boxes.emplace_back(text); },
                                .logLine = [&](std::string_view text) { log.emplace_back(text); }};
    for (const char* name : {"first.csv", "second.csv"}) {
        ASSERT_TRUE(WriteWholeFile(temporary, AsBytes(tagged)));
        WriteReportFiles({temporary, folder / "LONG.RPT", folder / name, std::string("C:\\R\\") + name,
                          folder / "Test_File_Names.Index.csv"},
                         headings, hooks);
    }
    EXPECT_EQ(ReadTextFile(folder / "LONG.RPT"), "readable\n  1   0.5\n");
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(ReadTextFile(folder / "Test_File_Names.Index.csv"), "C:\\R\\second.csv\nC:\\R\\first.csv\n");
    const auto csv = ReadTextFile(folder / "second.csv");
    ASSERT_TRUE(csv);
    EXPECT_TRUE(csv->starts_with("Survey Name,Client,Crew,Date,Time,SERIES,Record type,Data Type,Data1,"));
    EXPECT_NE(csv->find(", Hal Vorn, 7, 14/Dec/14,,,,MEASUREMENT,1,0.5\r\n"), std::string::npos);
    EXPECT_TRUE(boxes.empty());

    // A LONG.RPT that cannot be made leaves the full report where it was, and says so.
    ASSERT_TRUE(WriteWholeFile(temporary, AsBytes(tagged)));
    WriteReportFiles({temporary, folder / "missing" / "LONG.RPT", folder / "third.csv", "C:\\R\\third.csv",
                      folder / "Test_File_Names.Index.csv"},
                     headings, hooks);
    EXPECT_TRUE(std::filesystem::exists(temporary));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("THE FULL REPORT IS KEPT IN"), std::string::npos);
}
