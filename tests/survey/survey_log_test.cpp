#include "platform/drives.h"
#include "support/harness/test_home.h"
#include "survey/log/survey_log.h"

#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

using testing::HasSubstr;
using testing::Not;

namespace {

constexpr const char* kLog = "C:\\survey.log";

std::string FileText()
{
    std::ifstream file(ResolvePath(kLog), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class SurveyLogTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(log.Open(kLog, SurveyLog::Mode::Overwrite)); }

    SurveyLog log;
};

} // namespace

// Each line is on disk as soon as it is written, so a crash loses nothing that the observer saw.
TEST_F(SurveyLogTest, AShotsLineWaitsForItsStatusAndEveryLineIsOnDiskAtOnce)
{
    log.WriteLine("Restarting Survey at Line Number 3");
    log.WriteSurveyLog(7, " File       7 (Stack  1) ", false, false);
    EXPECT_EQ(FileText(), "Restarting Survey at Line Number 3\n");

    log.SetFileStatus(7, "  64 KBytes SAVED \n");
    EXPECT_EQ(FileText(), "Restarting Survey at Line Number 3\n File       7 (Stack  1)   64 KBytes SAVED \n");
    EXPECT_EQ(log.LineText(1), " File       7 (Stack  1)   64 KBytes SAVED \n");
}

TEST_F(SurveyLogTest, LinesStillWaitingAtCloseAreWrittenWithAnUnknownStatus)
{
    log.WriteSurveyLog(8, " File       8 ", false, false);
    log.WriteSurveyLog(9, " File       9 ", false, false);
    log.SetFileStatus(9, "SAVED\n");
    log.Close();
    EXPECT_EQ(FileText(), " File       9 SAVED\n File       8 Status UNKNOWN \n");
}

TEST_F(SurveyLogTest, AStatusWhoseLineNoLongerWaitsIsALineOfItsOwn)
{
    log.WriteSurveyLog(4, " File       4 ", true, false);
    log.SetFileStatus(4, "SAVED\n");
    log.SetFileStatus(5, std::nullopt);
    EXPECT_EQ(FileText(), " File       4 \nFile 4   SAVED\nFile 5  UNKNOWN STATUS\n");
}

TEST_F(SurveyLogTest, ALongTextReachesTheFileWhole)
{
    const std::string note(5000, 'n');
    log.WriteLine("Note: " + note);
    EXPECT_THAT(FileText(), HasSubstr(note + "\n"));
}

TEST_F(SurveyLogTest, HiddenErrorLinesGoToTheFileOnly)
{
    SurveyLog quiet([] { return LogLinesShown{.errors = false, .noisyChannels = true}; });
    ASSERT_TRUE(quiet.Open("C:\\quiet.log", SurveyLog::Mode::Overwrite));
    quiet.WriteLine("*** ARMING FAILED");
    quiet.WriteLine("Note: ok");
    ASSERT_EQ(quiet.LineCount(), 1u);
    EXPECT_EQ(quiet.LineText(0), "Note: ok\n");
}
