#include "dialogs/survey/survey_dialogs.h"
#include "model/params/params.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"

using testing::HasSubstr;

TEST(SetDateTime, SetsTheClockOnlyToADateThatExistsAndReportsARefusal)
{
    const auto told = TestHome() / "clock";
    CSetDateTimeUnitsDlg dialog;
    DialogDriver ui(dialog);
    ui.Screenshot("set_date_time");
    for (const auto& [name, text] :
         {std::pair{"month", "2"}, {"day", "30"}, {"year", "2010"}, {"hour", "7"}, {"minute", "8"}, {"second", "9"}})
        ui.Type(name, text);
    EXPECT_THAT(ui.Refusal(), HasSubstr("no such date"));

    ui.Type("day", "28");
    TheSettings().Set(kCommandsKey, "SetClock", "false");
    EXPECT_THAT(ui.Refusal(), HasSubstr("system refused"));

    TheSettings().Set(kCommandsKey, "SetClock", "sh -c \"echo $0 >" + told.string() + "\"");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(ReadTextFile(told), "2010-02-28 07:08:09\n");
}

TEST(SurveyDialogs, StoreOnlyWhatIsInRange)
{
    int line = 4;
    int file = 17;
    CNewLineNumDlg lineDialog(line, file, true);
    DialogDriver lineUi(lineDialog);
    lineUi.Screenshot("new_line_number");
    lineUi.Type("lineNumber", "5");
    lineUi.Type("startingFileNumber", "0");
    EXPECT_NE(lineUi.Refusal(), "");
    EXPECT_EQ(line, 4);
    lineUi.Type("startingFileNumber", "500");
    EXPECT_TRUE(lineUi.Ok());
    EXPECT_EQ(std::pair(line, file), std::pair(5, 500));

    CParams params;
    CNoiseMonitorOptionsDlg noiseDialog(params);
    DialogDriver noiseUi(noiseDialog);
    noiseUi.Screenshot("noise_monitor_options");
    noiseUi.Type("interval", "0");
    noiseUi.Type("maxSamples", "41");
    EXPECT_NE(noiseUi.Refusal(), "");
    noiseUi.Type("maxSamples", "0");
    EXPECT_TRUE(noiseUi.Ok());
    EXPECT_EQ(std::pair(params.m_iNoiseUpdateIntervalMs, params.m_iNoiseMaxSamples), std::pair(0, 0));

    CSurveyModeDlg modeDialog(params.m_SurveyMode);
    DialogDriver modeUi(modeDialog);
    modeUi.Screenshot("survey_mode");
    modeUi.Choose("mode", "Refraction");
    EXPECT_TRUE(modeUi.Ok());
    EXPECT_EQ(params.m_SurveyMode, SurveyMode::Refraction);

    // A mode that the dialog does not offer stays as the parameter file gave it.
    params.m_SurveyMode = SurveyMode::Downhole;
    CSurveyModeDlg storedDialog(params.m_SurveyMode);
    DialogDriver storedUi(storedDialog);
    EXPECT_FALSE(storedUi.IsVisible("mode.2"));
    EXPECT_FALSE(storedUi.IsVisible("mode.3"));
    EXPECT_TRUE(storedUi.Ok());
    EXPECT_EQ(params.m_SurveyMode, SurveyMode::Downhole);
}
