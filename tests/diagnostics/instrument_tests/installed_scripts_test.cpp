#include "diagnostics/instrument_tests/test_script.h"
#include "model/params/records/cable_params.h"
#include "platform/file.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>

#include <cctype>

namespace {

std::filesystem::path Installed(std::string_view name)
{
    return SourceFolder() / "data/MW" / name;
}

} // namespace

TEST(InstalledScripts, TheCableSetBesideTheProgramIsTheBuiltInTable)
{
    const auto written = TestHome() / "GEOPHONES.PAR";
    ASSERT_TRUE(CGeophoneAndCable().WriteDefaultCableFile(written));
    EXPECT_EQ(ReadTextFile(Installed("GEOPHONES.PAR")), ReadTextFile(written));
}

// Each geophone and line script is offered where it belongs, and every limit it names is in the cable set: a name
// left over would read as 0 and judge every line against nothing.
TEST(InstalledScripts, TheGeophoneAndLineScriptsNameOnlyTheCableSetsValues)
{
    struct Case {
        std::string_view name;
        bool basic, advanced;
    };
    CGeophoneAndCable cables;
    ASSERT_TRUE(cables.ReadCableFile(Installed("GEOPHONES.PAR")));
    cables.RebuildIndex();
    for (const Case& c : {Case{"BOUNCE.tst", true, true}, Case{"LINE.tst", false, true}}) {
        const auto path = Installed(c.name);
        EXPECT_FALSE(ScriptSuitsMode(path, TestRunMode::Instrument)) << c.name;
        EXPECT_EQ(ScriptSuitsMode(path, TestRunMode::GeophoneBasic), c.basic) << c.name;
        EXPECT_EQ(ScriptSuitsMode(path, TestRunMode::GeophoneAdvanced), c.advanced) << c.name;
        ScriptReader reader(path);
        while (const auto line = reader.ReadLine()) {
            if (line->starts_with("REM") || line->starts_with("TITLE") || line->starts_with("TEST"))
                continue;
            for (const std::string& word : ScriptWords(cables.SubstituteNames(*line)))
                EXPECT_FALSE(std::islower(static_cast<unsigned char>(word[0]))) << c.name << ": " << *line;
        }
    }
}
