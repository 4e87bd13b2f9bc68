#include "config_fixture.h"
#include "core/logging/line_writer.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// {{1, 3}, {9, 8}} is 1, 2, 3, 9, 8.
std::vector<int> Runs(std::initializer_list<std::pair<int, int>> runs)
{
    std::vector<int> numbers;
    for (const auto& [first, last] : runs) {
        for (int i = 0; i <= std::abs(last - first); ++i)
            numbers.push_back(last > first ? first + i : first - i);
    }
    return numbers;
}

class ConfigLayout : public ConfigFixture {
protected:
    ConfigLayout() { config.m_bEnableChannelMapping = true; }

    bool Type(const std::string& text)
    {
        config.m_bEnableAdvancedChannelMap = true;
        config.m_strChannelOrder = text;
        return config.ApplyChannelMapping();
    }

    // The board channels in the order of the record.
    std::vector<int> RecordOrder() const
    {
        std::vector<int> order;
        for (int position = 1; position <= config.GetTotalChannels(); ++position) {
            order.push_back(config.GetBoardChannelAtPosition(position));
            EXPECT_EQ(config.GetPositionOfBoardChannel(order.back()), position);
        }
        return order;
    }
};

TEST_F(ConfigLayout, ConvertsBetweenBoardNumbers)
{
    AddLine({{8, 8, 0, 8}, {8}});
    AddLine({{8, 8, 8, 8}, {0, 8, 8, 8}, {8, 4}});

    EXPECT_EQ(config.BoardToBrenloNumber(1, 8), (UnitPosition{3, 1}));
    EXPECT_EQ(config.BrenloToBoardNumber(2, 3), 9);
    EXPECT_EQ(config.GetSystemBoardNumber(2, 3), 8);
    EXPECT_EQ(config.GetDataBoardIndex(2, 6), 9);
    EXPECT_EQ(config.GetBoardChannelCount(14), 4);
    EXPECT_EQ(config.GetMaxBoardsPerLine(), 10);

    EXPECT_FALSE(config.BoardToBrenloNumber(1, 10) || config.BoardToBrenloNumber(-1, 0));
    EXPECT_FALSE(config.BrenloToBoardNumber(1, 3) || config.BrenloToBoardNumber(0, 1));
    EXPECT_FALSE(config.GetSystemBoardNumber(1, 6) || config.GetDataBoardIndex(3, 1));
}

TEST_F(ConfigLayout, BasicMappingFollowsTheReversalFlags)
{
    AddLine({{8, 8, 8}, {0}, {8}});
    AddLine({{8}});
    const std::tuple<bool, bool, std::vector<int>> cases[]{{false, false, Runs({{1, 40}})},
                                                           {true, false, Runs({{25, 32}, {1, 24}, {33, 40}})},
                                                           {false, true, Runs({{24, 1}, {32, 25}, {33, 40}})},
                                                           {true, true, Runs({{32, 1}, {33, 40}})}};
    for (const auto& [units, boards, order] : cases) {
        config.m_Lines[0].m_bLinesReversed = units;
        config.m_Lines[0].m_bBrenlosReversed = boards;
        ASSERT_TRUE(config.ApplyChannelMapping());
        EXPECT_EQ(RecordOrder(), order);
    }
    config.m_bEnableChannelMapping = false;
    EXPECT_EQ(RecordOrder(), Runs({{1, 40}}));
}

TEST_F(ConfigLayout, AnUnavailableChannelKeepsItsNumberAndTakesNoOtherChannelsPosition)
{
    config.m_Lines[0].m_Boards[0].m_bChannelAvailable[2] = false;
    AddLine({{7, 8}});
    ASSERT_TRUE(config.ApplyChannelMapping());
    EXPECT_EQ(RecordOrder(), Runs({{1, 2}, {4, 16}}));
    EXPECT_EQ(config.GetPositionOfBoardChannel(3), 16);
}

TEST_F(ConfigLayout, ATypedTextGivesThePositionOfEachBoardChannel)
{
    config.m_nNumChannels = 50;
    const std::pair<const char*, std::vector<int>> cases[]{
        {"4 2-3 50 5-30 1 32-49 31", Runs({{31, 31}, {2, 3}, {1, 1}, {5, 30}, {50, 50}, {32, 49}, {4, 4}})},
        {"4-1", Runs({{4, 1}, {5, 50}})},
        {"-3,\t5 - 4\r\nignored", Runs({{1, 3}, {5, 4}, {6, 50}})},
        {"1,2,2,3", Runs({{1, 50}})}};
    for (const auto& [text, order] : cases) {
        ASSERT_TRUE(Type(text)) << text;
        EXPECT_EQ(RecordOrder(), order) << text;
    }
}

TEST_F(ConfigLayout, ARefusedTextChangesNothing)
{
    config.m_nNumChannels = 8;
    ASSERT_TRUE(Type("8-1"));
    const std::pair<const char*, const char*> cases[]{
        {"1;2", "Invalid Channel Mapping String"},
        {"2,0,1", "0 is not a valid channel"},
        {"1-9", "Too many channels specified in channel mapping\n"},
        {"1-99999999999999", "Too many channels specified in channel mapping\n"},
        {"1,3", "Duplicate channels found in mapping array.  Ignoring everything.\n"}};
    for (const auto& [text, message] : cases) {
        boxes.clear();
        EXPECT_FALSE(Type(text));
        EXPECT_THAT(boxes, ElementsAre(message));
        EXPECT_EQ(RecordOrder(), Runs({{8, 1}})) << text;
    }
}

TEST_F(ConfigLayout, DumpsEveryPart)
{
    AddLine({{8, 8}});
    AddLine({{8, 8}});
    ASSERT_TRUE(Type("2 3 1"));
    config.m_Lines[1].m_Boards[0].m_bChannelAvailable[0] = false;
    config.m_SerialIn.m_dTimeWindow = 1.5;
    config.m_SerialIn.m_nStringTypeToStore = 5;
    config.m_Tape.m_nDrives = 1;
    config.SetTapeDriveSlot(0, {0, 4, 0, "100%s", "Reel"}, 300);

    std::string dump;
    config.DumpRegistryConfiguration(LineWriter::Into(dump), "|");
    EXPECT_THAT(dump, testing::StartsWith("REGISTRY CONFIGURATION:|-----------------------||Lines & Boards"));
    EXPECT_THAT(dump, testing::EndsWith("|Show Gather Window 3|Show Noise Window|Hide Pilot Window||||"));
    EXPECT_THAT(dump, testing::Not(HasSubstr(kFormatError)));
    for (const char* lines :
         {"||Line  2|-------|Line 2 Total Quarvels 2|", "|Line 2 Board 1 Channel  17 Not Available |",
          "|Channel    1 Mapped To Trace    2 |", "|Drive 1 Size 300|Drive 1 Vendor 100%s|",
          "|Serial Input On Port COM2|Baud Rate 9600|", "|Time Window 1500|",
          "|Use Gps Time |Store GPGGA strings|Store GPRMC strings|Do Not Use Serial Alarm Box||"})
        EXPECT_THAT(dump, HasSubstr(lines));
}

} // namespace
