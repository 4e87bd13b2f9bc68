#include "platform/drives.h"
#include "support/faults/failed_calls.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"
#include "survey/log/survey_log.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::StartsWith;

// A disk that fills, is freed and fills again: the operator hears of each time that lines are lost, once.
TEST(SurveyLogWrites, EachRunOfFailedWritesIsToldOnce)
{
    ASSERT_TRUE(FailCallsHere({})) << "the call failer is not loaded";
    FakeFrame frame;
    SurveyLog log;
    ASSERT_TRUE(log.Open("C:\\survey.log", SurveyLog::Mode::Overwrite));
    const auto fillsFor = [](long lines) { FailCallsHere({{.kind = "write", .path = "survey.log", .count = lines}}); };

    fillsFor(2);
    log.WriteLine("File 1 lost");
    log.WriteLine("File 2 lost");
    log.WriteLine("File 3 kept");
    fillsFor(1);
    log.WriteLine("File 4 lost");
    FailCallsHere({});

    const std::string told = "Cannot write to the survey log C:\\survey.log\nInput/output error";
    EXPECT_THAT(frame.Boxes(), ElementsAre(told, told));
    EXPECT_THAT(frame.LogLines(), ElementsAre("*** " + told + "\n", "*** " + told + "\n"));
    EXPECT_EQ(ReadTextFile(ResolvePath("C:\\survey.log")), "File 3 kept\n");
}

// SAVED on the screen means SAVED in the log after a power cut: each shot's line is flushed to the disk as it is
// written, once, whether its status came later or with it; free lines wait for the next flush.
TEST(SurveyLogWrites, EachShotsLineIsFlushedToTheDiskOnce)
{
    ASSERT_TRUE(FailCallsHere({})) << "the call failer is not loaded";
    FakeFrame frame;
    SurveyLog log;
    ASSERT_TRUE(log.Open("C:\\survey.log", SurveyLog::Mode::Overwrite));
    const std::vector<std::string> flushes =
        FailuresWhile({{.kind = "fdatasync", .path = "survey.log", .count = 0}}, [&] {
            log.WriteSurveyLog(7, "File 7 ", false, false);
            log.WriteLine("Shot Location 12.00 Meters");
            log.SetFileStatus(7, " 120 KBytes SAVED \n");
            log.WriteSurveyLog(8, "File 8 ", true, false); // a practice shot: no status comes
            log.SetFileStatus(9, "*** NOT SAVED \n");      // its line has left the log's memory
            log.SetFileStatus(0, "7a.dat\n");
            log.Close();
        });
    EXPECT_EQ(flushes.size(), 4u) << "shots 7, 8 and 9, and the close";

    // A disk that refuses every flush is told once, as a disk that refuses every write is.
    const std::string told = "Cannot write to the survey log C:\\survey.log\nInput/output error";
    EXPECT_THAT(frame.Boxes(), ElementsAre(told));
    EXPECT_EQ(ReadTextFile(ResolvePath("C:\\survey.log")),
              "Shot Location 12.00 Meters\nFile 7  120 KBytes SAVED \nFile 8 \nFile 9   *** NOT SAVED \n7a.dat\n");
}

// A disk that fills halfway through a line: the line stays cut, and the next one begins a line of its own.
TEST(SurveyLogWrites, TheLineAfterAShortWriteBeginsALineOfItsOwn)
{
    FakeFrame frame;
    SurveyLog log;
    ASSERT_TRUE(log.Open("C:\\survey.log", SurveyLog::Mode::Overwrite));
    log.WriteLine("Note: first");
    ASSERT_THAT(FailuresWhile({{.kind = "shortwrite", .path = "survey.log"},
                               {.kind = "write", .path = "survey.log", .nth = 2, .error = "ENOSPC"}},
                              [&] { log.WriteLine("File 3 (Stack 1, Shot Loc: 0 Meters)"); }),
                ElementsAre(StartsWith("shortwrite"), StartsWith("write")));
    log.WriteLine("Note: after");
    EXPECT_EQ(ReadTextFile(ResolvePath("C:\\survey.log")), "Note: first\nFile 3 (Stack 1, S\nNote: after\n");
}
