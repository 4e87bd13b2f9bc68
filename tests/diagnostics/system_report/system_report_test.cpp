#include "diagnostics/system_report/system_report.h"
#include "platform/text.h"

#include <unistd.h>

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

TEST(SystemReport, StartUpWritesItsSectionsInOrderAndTellsTheTruth)
{
    std::string text;
    PrintStartupReport(LineWriter::Into(text), "\n");

    std::size_t place = 0;
    for (const char* title : {"OS VERSION INFO", "WINDOWS ENVIRONMENT INFO", "CPU TYPE", "NETWORK ADAPTER INFO",
                              "ARP TABLE INFO", "POWER INFO", "MOUSE INFO", "KEYBOARD INFO", "SYSTEM INFO",
                              "DISPLAY INFO", "MEMORY STATUS", "FILES VERSION"}) {
        place = text.find(fmt::format("\n{}:\n-----", title), place);
        ASSERT_NE(place, text.npos) << title;
    }
    EXPECT_THAT(text, Not(HasSubstr(kFormatError)));
    EXPECT_THAT(text, HasSubstr("Version Linux "));
    EXPECT_THAT(text, HasSubstr("Adapter Type:  IF_TYPE_SOFTWARE_LOOPBACK=24\n"));
    EXPECT_THAT(text, HasSubstr(fmt::format("Page size:               {}\n", getpagesize())));
    EXPECT_THAT(text, HasSubstr("libpcap version"));
}

TEST(SystemReport, TheProblemReportListsTheDisksAndNoNetwork)
{
    unsetenv("LD_LIBRARY_PATH");
    std::string text;
    PrintSystemReport(LineWriter::Into(text), "\r\n");

    EXPECT_THAT(text, HasSubstr("DISK INFO:\r\n\r\nDrive C: \r\n"));
    EXPECT_THAT(text, ContainsRegex("Drive free space: +[0-9]+\\.[0-9]{2}%\r\nDrive Writable:         YES\r\n"));
    EXPECT_THAT(text, HasSubstr("LD_LIBRARY_PATH=%LD_LIBRARY_PATH%\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("NETWORK ADAPTER INFO")));
}
