#include "core/operator/messages.h"
#include "support/faults/failed_calls.h"
#include "survey/commands/survey_fixture.h"

#include <gmock/gmock.h>

#include <QCoreApplication>

// How an instrument test ended stays in the survey log through a power cut: its last line goes to the disk at once,
// and an ordinary free line waits for the next shot's.
TEST(TestVerdicts, TheLineThatEndsATestIsFlushedToTheDisk)
{
    ASSERT_TRUE(FailCallsHere({})) << "the call failer is not loaded";
    Survey survey;
    ModalWindows windows; // answers the box of the flushes that fail
    const std::string log = SurveyLogPath("Test", 1);
    const std::vector<std::string> flushes =
        FailuresWhile({{.kind = "fdatasync", .path = ResolvePath(log).filename().string(), .count = 0}}, [] {
            PostLogLine("TOTAL HARMONIC DISTORTION TEST               PASSED\n");
            PostLogVerdict("!!! AUTO TEST ENDS !!!\n");
            for (int i = 0; i < 50; ++i)
                QCoreApplication::processEvents();
        });
    EXPECT_EQ(flushes.size(), 1u);
    EXPECT_THAT(ReadTextFile(ResolvePath(log)).value_or(""), testing::HasSubstr("PASSED\n!!! AUTO TEST ENDS !!!\n"));
}
