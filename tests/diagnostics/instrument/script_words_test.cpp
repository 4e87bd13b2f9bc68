#include "diagnostics/instrument/script/channel_list.h"
#include "diagnostics/instrument/script/filter_name.h"
#include "diagnostics/instrument/script/script_lines.h"
#include "diagnostics/instrument/script/unit_files.h"
#include "platform/file.h"
#include "support/harness/test_home.h"

#include <vector>

namespace {

std::vector<int> ChannelsOf(const ChannelList& list)
{
    std::vector<int> channels;
    for (int channel = 1; channel <= kMaxChannels; ++channel)
        if (list.Has(channel))
            channels.push_back(channel);
    return channels;
}

std::vector<int> Range(int first, int last, int step = 1)
{
    std::vector<int> channels;
    for (int channel = first; channel <= last; channel += step)
        channels.push_back(channel);
    return channels;
}

} // namespace

TEST(ChannelList, ReadsWhatScriptsWrite)
{
    struct Case {
        std::string_view text;
        std::vector<int> channels;
        std::string_view rest;
    };
    const std::vector<Case> cases{
        {"ALL 1-4,7", {1, 2, 3, 4, 7}, ""},
        // The cable parameters' substitution has made the comma a blank.
        {"ALL 1-4 7\n", {1, 2, 3, 4, 7}, ""},
        {"EVEN 1-9 TERM\n", {2, 4, 6, 8}, "TERM\n"},
        {"ODD 1-8", {1, 3, 5, 7}, ""},
        {"EVEN", Range(2, 1056, 2), ""},
        {"ODD TERM", Range(1, 1055, 2), "TERM"},
        {"ALL\r\n", Range(1, 1056), ""},
        {"ALL 1050-2000 FORCE", Range(1050, 1056), "FORCE"},
        {"ALL 5", {5}, ""},
        {"ALL 1056", {1056}, ""},
        {"ALL\t3 , 9", {3, 9}, ""},
        {"NONE FORCE", {}, "FORCE"},
        {"NONE", {}, ""},
    };
    for (const Case& c : cases) {
        const auto list = ParseChannelList(c.text);
        ASSERT_TRUE(list) << c.text;
        EXPECT_EQ(ChannelsOf(*list), c.channels) << c.text;
        EXPECT_EQ(list->rest, c.rest) << c.text;
    }
}

TEST(ChannelList, RefusesListsThatWouldLoseOrInventChannels)
{
    for (std::string_view text : {"ALL 0-4", "ALL 1057", "ALL 2000-3000", "ALL 1-4,,7", "ALL ,4", "ALL 1-4,", "ALL 1-",
                                  "ALL 4x", "ALL 1-4TERM", "ALLX", "SOME 1-4", "", "1-4", "EVEN 3,TERM"})
        EXPECT_FALSE(ParseChannelList(text)) << text;
}

TEST(FilterName, FindsTheCatalogueEntryAndMovesOn)
{
    const std::vector<std::string> catalogue{"FILTER OUT", "LOW_CUT_FILTER 10 24", "LOW_CUT_FILTER 100 24",
                                             "NOTCH_FREQUENCY 60", "HIGH_CUT_FILTER 250 24"};

    std::string_view line = "LOW_CUT_FILTER_100 24 NOTCH_FREQUENCY_60\tFILTER_OUT 24\n";
    EXPECT_EQ(ParseFilterName(line, catalogue), 2);
    EXPECT_EQ(ParseFilterName(line, catalogue), 3);
    EXPECT_EQ(ParseFilterName(line, catalogue), 0);
    EXPECT_EQ(line, "24\n");

    for (std::string_view text : {"LOW_CUT_FILTER_15 24", "FILTER_OUTSIDE", "BAND_FILTER_10", "FILTER"}) {
        std::string_view cursor = text;
        EXPECT_FALSE(ParseFilterName(cursor, catalogue)) << text;
        EXPECT_EQ(cursor, text);
    }
}

TEST(ScriptLines, FindsTheFirstTwoWordsExactly)
{
    const auto path = TestHome() / "bounce.tst";
    ASSERT_TRUE(WriteWholeFile(path, AsBytes(std::string_view("GEOPHONE TEST\r\nTEST 1 Bounce\r\n"
                                                              "  ANALYSIS\tBOUNCEFIT 10\r\nDRIVE OUTSIDE 1\r\n"))));
    EXPECT_TRUE(ScriptHasLine(path, "ANALYSIS", "BOUNCEFIT"));
    EXPECT_FALSE(ScriptHasLine(path, "DRIVE", "OUT"));
    EXPECT_FALSE(ScriptHasLine(path, "analysis", "bouncefit"));
    EXPECT_FALSE(ScriptHasLine(TestHome() / "missing.tst", "ANALYSIS", "BOUNCEFIT"));
}

TEST(UnitFiles, NumberTheUnitsFromOne)
{
    EXPECT_EQ(UnitFileExtension(0), ".001");
    EXPECT_EQ(DspResultFileName(1), "AutoTest.002");
    EXPECT_EQ(UnitFileExtension(131), ".132");
}
