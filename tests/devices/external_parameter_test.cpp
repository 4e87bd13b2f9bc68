#include "devices/external_parameter.h"
#include "platform/file.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>

#include <fstream>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

struct ParameterFile {
    explicit ParameterFile(const std::string& text) { std::ofstream(path) << text; }

    std::string path = (TestHome() / "BrenloString.cfg").string();
    FakeFrame frame;
};

std::string Sections(int first, int last)
{
    std::string text;
    for (int section = first; section <= last; ++section)
        text += fmt::sprintf("[%d]\nname=channel %d\n", section, section);
    return text;
}

TEST(ExternalParameter, ReadsTheTextsOfTheRecordOfEachTraceAndTheZeroTime)
{
    ParameterFile file("[file]\nClient = Halvorn\nArea=North\n[TRACE]\nSensor=HVP-24\n[time]\nZeroDate=12/31/2025\n"
                       "ZeroTime=23:59:07\n" +
                       Sections(1, 2));
    CExternalParameter parameters(file.path);
    ASSERT_TRUE(parameters.Load());
    EXPECT_EQ(parameters.GetFileText(), " Client=Halvorn\n Area=North\n");
    EXPECT_EQ(parameters.GetTraceText(2), " Sensor=HVP-24\n name=channel 2\n");
    EXPECT_EQ(parameters.GetTraceText(3), " Sensor=HVP-24\n");
    std::tm local{};
    const std::time_t zero = parameters.GetZeroTime().value_or(0);
    localtime_r(&zero, &local);
    EXPECT_EQ(fmt::sprintf("%d-%d-%d %d:%d:%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec),
              "2025-12-31 23:59:7");
    const std::uint16_t channels[] = {3, 2};
    EXPECT_THAT(parameters.GetNotes(channels), testing::SizeIs(3));
    EXPECT_THAT(file.frame.Boxes(), ElementsAre());
}

TEST(ExternalParameter, AGapInTheChannelSectionsLoadsNothing)
{
    ParameterFile file("[FILE]\na=1\n[TRACE]\nb=2\n[1]\nc=3\n[2]\nd=4\n[4]\ne=5\n");
    CExternalParameter parameters(file.path);
    EXPECT_FALSE(parameters.Load());
    EXPECT_EQ(parameters.GetFileText(), "");
    EXPECT_THAT(file.frame.Boxes(), ElementsAre(HasSubstr("There is a gap in the trace information section")));
}

TEST(ExternalParameter, TellsWhatIsWrongAndKeepsWhatIsRight)
{
    struct Case {
        std::string text;
        std::vector<std::string> messages;
    };
    const std::string sections = "[FILE]\na=1\n[TRACE]\nb=2\n";
    const Case cases[] = {
        {sections + "[TIME]\nZeroDate=13/01/2010\nZeroTime=07:05:00\n",
         {"Section [TIME] has been defined in the external configuration file but No ZeroTime"}},
        {sections + "[TIME]\nZeroDate=12/01/2010\nZeroTime=07-05-00\n",
         {"Section [TIME] has been defined in the external configuration file but No ZeroTime"}},
        {sections + "[file]\nz=9\n",
         {"Section [FILE] has been defined more than once in the external configuration file\n"
          "Only first section [FILE] has been read"}},
        {"[TRACE]\nb=2\n", {"No [FILE] Section Name has been defined"}},
    };
    for (const Case& test : cases) {
        ParameterFile file(test.text);
        CExternalParameter parameters(file.path);
        EXPECT_TRUE(parameters.Load()) << test.text;
        EXPECT_FALSE(parameters.GetZeroTime()) << test.text;
        EXPECT_EQ(parameters.GetTraceText(1), " b=2\n") << test.text;
        const auto boxes = file.frame.Boxes();
        ASSERT_EQ(boxes.size(), test.messages.size()) << test.text;
        for (std::size_t box = 0; box < boxes.size(); ++box)
            EXPECT_THAT(boxes[box], HasSubstr(test.messages[box])) << test.text;
        if (test.text.find("[file]") != std::string::npos) {
            EXPECT_EQ(parameters.GetFileText(), " a=1\n");
        }
    }
}

TEST(ExternalParameter, KeepsEachTraceNoteWithinItsLengthAndReadsNoMoreChannelsThanTheSystemHas)
{
    ParameterFile file("[FILE]\na=1\n[TRACE]\nt=" + std::string(64000 - 5, 'x') +
                       "\n[1]\nc=" + std::string(2000 - 5, 'y') + "\n" + Sections(2, 1100));
    CExternalParameter parameters(file.path);
    ASSERT_TRUE(parameters.Load());
    EXPECT_EQ(parameters.GetTraceText(1).size(), CExternalParameter::kMaxText);
    EXPECT_THAT(parameters.GetTraceText(1056), testing::EndsWith("channel 1056\n"));
    EXPECT_EQ(parameters.GetTraceText(1057), parameters.GetTraceText(2000));
    EXPECT_THAT(file.frame.Boxes(), ElementsAre("One String exceed 65000 chars and has been therefore truncated"));
}

TEST(ExternalParameter, AMissingFileIsSilent)
{
    FakeFrame frame;
    CExternalParameter parameters((TestHome() / "none.cfg").string());
    EXPECT_FALSE(parameters.Load());
    EXPECT_THAT(frame.Boxes(), ElementsAre());
}

} // namespace
