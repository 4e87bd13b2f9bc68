#include "survey/dialogs/operator_log_dialog.h"

#include "core/files/folders.h"
#include "platform/drives.h"
#include "support/dialogs/dialog_driver.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

std::filesystem::path TemplatePath(const std::string& name)
{
    return ResolvePath(MakeParamsFilePath("Template\\" + name));
}

void WriteTemplate(const std::string& name, const std::string& text)
{
    std::filesystem::create_directories(TemplatePath(name).parent_path());
    std::ofstream(TemplatePath(name)) << text;
}

std::string SurveyList()
{
    std::ifstream file(TemplatePath("QV_Survey.tmp"));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// A row moves with its description and the selection goes with it; at either end it stays where it is.
TEST(OperatorLog, ARowMovesWithItsDescriptionUntilTheEnd)
{
    WriteTemplate("QV_Survey.tmp", "Crew  : Ten\nClient  : Halvorn\nWeather  : Rain\n");
    {
        COperatorLogDlg dialog(false);
        DialogDriver ui(dialog);
        ui.Screenshot("operator_log");
        ui.Click("moveUp");
        ui.Click("moveDown");
        ui.Click("moveDown");
        ui.Click("moveDown");
        EXPECT_THAT(ui.Items("items"), ElementsAre("Client", "Weather", "Crew"));
        ui.Click("moveUp");
        ASSERT_TRUE(ui.Ok());
    }
    EXPECT_EQ(SurveyList(), "Client  : Halvorn\nCrew  : Ten\nWeather  : Rain\n");
}

// The standard list takes the place of the survey's own, as a survey without one would start. A standard list that
// cannot be read is named, and the survey's list stays.
TEST(OperatorLog, TheDefaultTemplateIsTheStandardListOrNothingChanges)
{
    WriteTemplate("QV_Survey.tmp", "Crew  : Ten\nClient  : Halvorn\n");
    std::filesystem::remove(TemplatePath("StdLand.tmp"));
    COperatorLogDlg dialog(false);
    DialogDriver ui(dialog);
    ui.Click("defaultTemplate");
    EXPECT_THAT(ui.TakeMessages(), ElementsAre(HasSubstr("Template\\StdLand.tmp")));
    EXPECT_THAT(ui.Items("items"), ElementsAre("Crew", "Client"));

    WriteTemplate("StdLand.tmp", "Observer\nClient  : \nWeather\n");
    ui.Click("defaultTemplate");
    EXPECT_THAT(ui.Items("items"), ElementsAre("Observer", "Client", "Weather"));
    ui.Click("moveDown");
    EXPECT_THAT(ui.Items("items"), ElementsAre("Client", "Observer", "Weather")) << "row 0 is selected";
    ASSERT_TRUE(ui.Ok());
    EXPECT_EQ(SurveyList(), "Client  : \nObserver  : \nWeather  : \n");

    WriteTemplate("StdLand.tmp", "");
    COperatorLogDlg emptied(false);
    DialogDriver second(emptied);
    second.Click("defaultTemplate");
    EXPECT_THAT(second.Items("items"), ElementsAre("New Item"));
}

// Deleting every row leaves the list empty, and OK stores it so: the log gets no item that the crew never wrote. An
// emptied list is the survey's own and opens empty again, not as the standard one.
TEST(OperatorLog, AnEmptiedListIsStoredEmpty)
{
    WriteTemplate("QV_Survey.tmp", "Crew  : Ten\nClient  : Halvorn\n");
    WriteTemplate("StdLand.tmp", "Observer\nWeather\n");
    {
        COperatorLogDlg dialog(false);
        DialogDriver ui(dialog);
        ui.Click("delete");
        ui.Click("delete");
        EXPECT_THAT(ui.Items("items"), testing::IsEmpty());
        ui.Click("delete");
        ASSERT_TRUE(ui.Ok());
    }
    EXPECT_EQ(SurveyList(), "");
    EXPECT_THAT(ReadOperatorLogTemplate(), testing::IsEmpty());

    COperatorLogDlg reopened(false);
    DialogDriver ui(reopened);
    EXPECT_THAT(ui.Items("items"), ElementsAre("New Item"));
    ui.Click("insert");
    EXPECT_THAT(ui.Items("items"), ElementsAre("New Item", "New Item"));
}
