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
