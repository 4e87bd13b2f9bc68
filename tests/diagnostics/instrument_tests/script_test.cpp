#include "diagnostics/instrument_tests/test_script.h"
#include "support/harness/test_home.h"

#include <fstream>
#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::Field;

namespace {

std::filesystem::path Write(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = TestHome() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(ScriptTests, ListTheTestsWithTheirPlacesAndHideSinesFromTheBasicGeophoneTests)
{
    const auto path =
        Write("a.tst", "  Title line\r\nTEST A\r\nINTERNAL\r\nTEST B\r\nSIGNAL_TYPE SINE 10 10 0\r\nTEST C\r\n");
    EXPECT_EQ(ReadScriptTitle(path), "Title line");
    const std::optional<ScriptTests> all = ReadScriptTests(path, TestRunMode::Instrument);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->internal);
    EXPECT_EQ(all->testLines, 3);
    EXPECT_THAT(all->listed, ElementsAre(Field(&ScriptTest::position, 14), Field(&ScriptTest::position, 32),
                                         Field(&ScriptTest::position, 66)));
    EXPECT_EQ(all->listed[0].name, "TEST A");

    const std::optional<ScriptTests> basic = ReadScriptTests(path, TestRunMode::GeophoneBasic);
    ASSERT_TRUE(basic);
    EXPECT_THAT(basic->listed, ElementsAre(Field(&ScriptTest::index, 0), Field(&ScriptTest::index, 2)));
    EXPECT_FALSE(ReadScriptTests(TestHome() / "missing.tst", TestRunMode::Instrument));
}

TEST(ScriptTests, TheModeDecidesWhichScriptsAreOffered)
{
    const auto plain = Write("plain.tst", "Plain\nTEST 1\nDRIVE IN ALL\n");
    const auto outputs = Write("outputs.tst", "Outputs\nTEST 1\nDRIVE  OUT ALL\n");
    const auto bounce = Write("bounce.tst", "Bounce\nTEST 1\nANALYSIS\tBOUNCEFIT\n");
    EXPECT_TRUE(ScriptSuitsMode(plain, TestRunMode::Instrument));
    EXPECT_FALSE(ScriptSuitsMode(outputs, TestRunMode::Instrument));
    EXPECT_TRUE(ScriptSuitsMode(outputs, TestRunMode::GeophoneAdvanced));
    EXPECT_FALSE(ScriptSuitsMode(plain, TestRunMode::GeophoneAdvanced));
    EXPECT_TRUE(ScriptSuitsMode(bounce, TestRunMode::GeophoneBasic));
    EXPECT_FALSE(ScriptSuitsMode(plain, TestRunMode::GeophoneBasic));
}
