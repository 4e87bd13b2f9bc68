#include "geometry/spread/spread_dialogs.h"
#include "model/params/records/geometry_setting.h"
#include "support/dialogs/dialog_driver.h"

TEST(GeometryToolbarSetting, ABoxLosesItsCheckAndIsDisabledWhileWhatItNeedsIsOff)
{
    CGeometrySetting options;
    int applied = 0;
    CGeometryToolbarSetting dialog(options, false, [&applied] { ++applied; });
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsVisible("animation"));
    EXPECT_FALSE(ui.IsVisible("advancedMenu"));

    ui.SetChecked("brenlos", false);
    for (const char* box : {"triggerLine", "network"}) {
        EXPECT_FALSE(ui.IsChecked(box)) << box;
        EXPECT_FALSE(ui.IsEnabled(box)) << box;
    }
    ui.SetChecked("pc", false);
    ui.SetChecked("brenlos", true);
    // Back without its check mark, and only where its other needs hold.
    EXPECT_TRUE(ui.IsEnabled("triggerLine"));
    EXPECT_FALSE(ui.IsChecked("triggerLine"));
    EXPECT_FALSE(ui.IsEnabled("network"));

    ui.SetChecked("geophones", false);
    EXPECT_FALSE(ui.IsEnabled("channelLabel"));
    EXPECT_FALSE(ui.IsEnabled("taperGain"));
    ui.Screenshot("geometry_toolbar_setting");
}

TEST(GeometryToolbarSetting, CancelAfterApplyKeepsWhatWasApplied)
{
    CGeometrySetting options;
    int applied = 0;
    CGeometryToolbarSetting dialog(options, false, [&applied] { ++applied; });
    DialogDriver ui(dialog);
    ui.SetChecked("flag", false);
    ui.Click("apply");
    ui.SetChecked("topRuler", false);
    ui.Cancel();
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(options.m_bDrawFlag);
    EXPECT_TRUE(options.m_bDrawTopRuler);
}

TEST(GeometryToolbarSetting, OutsideTheAnimationModeTheAnimationOptionsAreWrittenOff)
{
    CGeometrySetting options;
    options.m_bDrawCanadian = options.m_bUseAdvancedMenu = true;
    CGeometryToolbarSetting dialog(options, false, {});
    EXPECT_TRUE(DialogDriver(dialog).Ok());
    EXPECT_FALSE(options.m_bDrawCanadian);
    EXPECT_FALSE(options.m_bUseAdvancedMenu);
}

TEST(GeophoneCableDlg, ShowsTheStoredWiringAndStoresTheChosenOne)
{
    CableType cable = CableType::SplitSpread;
    CGeophoneCableDlg dialog(cable);
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Text("cable"), "Split Spread Geophone Cable ");
    ui.Choose("cable", "Mixed Geophone Cable (combination of different type of cable)");
    ui.Screenshot("geophone_cable");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(cable, CableType::Mixed);
}

TEST(PcLocationDlg, RefusesAPlaceOutsideTheStorableRange)
{
    float location = 12.5f;
    CPcLocationDlg dialog(location);
    DialogDriver ui(dialog);
    ui.Type("pcLocation", "20000000");
    EXPECT_EQ(ui.Refusal(), "Locations must be between -10000000 and 10000000");
    EXPECT_EQ(location, 12.5f);
    ui.Type("pcLocation", "-42.5");
    ui.Screenshot("pc_location");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(location, -42.5f);
}
