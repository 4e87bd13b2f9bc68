#include "core/files/archive_files.h"
#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/logging/error_log.h"
#include "core/logging/log_file.h"
#include "platform/drives.h"
#include "platform/text.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

const std::string kStamp = R"(\[03/04/2031 05:06:[0-9]{2}\.[0-9]{2}\] )";

std::string Contents(const std::string& path)
{
    return ReadTextFile(ResolvePath(path)).value_or("(missing)");
}

// Sets the clock to that second of 03/04/2031 05:06.
void SetSecond(int second)
{
    std::tm time{};
    strptime(fmt::format("2031-03-04 05:06:{}", second).c_str(), "%F %T", &time);
    time.tm_isdst = -1;
    Clock::SetWall(std::chrono::system_clock::from_time_t(std::mktime(&time)));
}

class Logs : public Test {
    void SetUp() override
    {
        SetSecond(7);
        ASSERT_TRUE(AssignLogDrive());
        ASSERT_TRUE(CreateMyDirectory(MakeParamsFilePath("Diagnostic")));
    }
};

std::string OldLog(int number)
{
    return fmt::format("QV__Error__2020-{:04}.log", number);
}

void AddOldLogs(int first, int last)
{
    for (int number = first; number <= last; ++number)
        CreateFullAccessFile(MakeParamsFilePath("Diagnostic\\" + OldLog(number)));
}

TEST_F(Logs, ASecondStartWithinTheSecondKeepsTheFirstOnesLines)
{
    SetSecond(7);
    StartNewErrorLogFile();
    AppendErrorLogLine("first run");
    EXPECT_EQ(GetErrorLogPath(), R"(C:\HalvornSurveysAndSettings\QV\Diagnostic\QV__Error__2031-03-04__05-06-07.log)");
    const std::string firstRun = Contents(GetErrorLogPath());

    SetSecond(7);
    StartNewErrorLogFile();
    EXPECT_TRUE(WriteErrorLog(false, false, true, "%d%%", 5));
    EXPECT_FALSE(WriteErrorLog(true, false, false, "nowhere"));
    AppendErrorLogBlankLines(80);
    EXPECT_EQ(Contents(GetErrorLogPath()), firstRun + "5%\n" + std::string(50, '\n'));
}

TEST_F(Logs, AFileThatIsTooBigOrGoneIsReplacedWithANote)
{
    const std::string note = R"(\?\?\? New error log file created because previous error log file )";
    StartErrorLog();
    const std::string first = GetErrorLogPath();

    SetSecond(1);
    SetErrorLogSizeLimit(10);
    EXPECT_TRUE(AppendErrorLogLine("two"));
    SetErrorLogSizeLimit(1'000'000'000);
    EXPECT_THAT(Contents(GetErrorLogPath()), MatchesRegex(note + "was too big\r\n" + kStamp + "two\n"));
    EXPECT_THAT(Contents(first), ContainsRegex("QV Version 11.1.69.0 RTM Release\n.*-bit  Version Linux"));

    std::filesystem::remove_all(ResolvePath(GetParamsFolder()));
    EXPECT_TRUE(AppendErrorLogLine("three"));
    EXPECT_THAT(Contents(GetErrorLogPath()), MatchesRegex(note + "could not be openned\r\n" + kStamp + "three\n"));

    std::filesystem::remove_all(ResolvePath(GetParamsFolder()));
    CreateFullAccessFile(GetParamsFolder());
    EXPECT_FALSE(AppendErrorLogLine("lost"));
}

TEST_F(Logs, NoOtherLineGetsIntoADump)
{
    StartNewErrorLogFile();
    {
        std::jthread other;
        const ErrorLogDump dump;
        other = std::jthread([] { AppendErrorLogLine("other"); });
        for (int i = 0; i < 200; ++i)
            dump("dump%s", "\n");
    }
    EXPECT_FALSE(WriteErrorLogDumpLine("late"));
    EXPECT_THAT(Contents(GetErrorLogPath()), MatchesRegex("(" + kStamp + "dump\n)+" + kStamp + "other\n"));
}

TEST_F(Logs, OnlyTheOldestArchiveBeyondFiveHundredGoes)
{
    const std::string stranger = MakeParamsFilePath("Diagnostic\\Ether_1.log");
    CreateFullAccessFile(stranger);
    AddOldLogs(1, 500);
    SetSecond(7);
    StartNewErrorLogFile();
    EXPECT_THAT(GetFirstErrorLogFiles(2), ElementsAre(OldLog(1), OldLog(2)));

    SetSecond(8);
    StartNewErrorLogFile();
    EXPECT_THAT(GetFirstErrorLogFiles(1000), AllOf(SizeIs(501), Not(Contains(OldLog(1)))));
    EXPECT_THAT(GetLastErrorLogFiles(3), ElementsAre(EndsWith("06-08.log"), EndsWith("06-07.log"), OldLog(500)));
    EXPECT_TRUE(FileExists(stranger));
}

TEST_F(Logs, AFullDriveKeepsTheNewestArchive)
{
    AddOldLogs(1, 4);
    MakeArchiveFileName("Diagnostic", "QV__Error__", "log", 500, 100, 0);
    EXPECT_THAT(GetFirstErrorLogFiles(9), ElementsAre(OldLog(4)));
}

TEST_F(Logs, TraceFilesAreNumberedAndTakeDumpsOfAnyLength)
{
    CLogFile first("C:\\Ether");
    CLogFile second("C:\\Proto", "log");
    const int number = LeadingInt(first.GetFileName().substr(9));
    EXPECT_EQ(second.GetFileName(), fmt::format("C:\\Proto_{}.log", number + 1));

    first.HexDump(false, false, true, 0, Bytes{'a', 0, '~', 0x7F, 0xAB, 1, 2, 3, 'Z'});
    first.Printf(false, false, true, "%s", std::string(1501, 'x'));
    EXPECT_EQ(Contents(first.GetFileName()),
              fmt::format("000000:  61 00 7E 7F AB 01 02 03 : 5A{0:21} :{0:24} :{0:24}    a.~.....Z{0:.<23}\r\n", "") +
                  "Message Format Error\r\n");

    second.HexDump(true, false, true, 0, Bytes(300));
    const std::string dump = Contents(second.GetFileName());
    EXPECT_EQ(dump.size(), 10 * 173u);
    EXPECT_THAT(dump, ContainsRegex(kStamp + "000120: "));
}

TEST_F(Logs, TheConsoleShowsTextsOnlyWhileItIsOpen)
{
    CLogFile log("Q:\\nowhere");
    EXPECT_FALSE(log.HasFile());
    internal::CaptureStdout();
    log.Printf(false, true, true, "unseen");
    OpenDebugConsole();
    log.Printf(true, true, true, "%s", "50%d");
    CloseDebugConsole();
    EXPECT_THAT(internal::GetCapturedStdout(), MatchesRegex(kStamp + "50%d"));
}

} // namespace
