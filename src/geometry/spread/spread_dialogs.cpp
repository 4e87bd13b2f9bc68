#include "geometry/spread/spread_dialogs.h"

#include "geometry/positions.h"
#include "model/params/records/geometry_setting.h"

#include <memory>

CGeometryToolbarSetting::CGeometryToolbarSetting(CGeometrySetting& options, bool animationMode,
                                                 std::function<void()> applied, QWidget* parent)
    : CZovDialog({}, parent)
{
    // The dialog works on a copy, which Apply writes back.
    auto copy = std::make_shared<CGeometrySetting>(options);
    if (!animationMode)
        copy->m_bDrawCanadian = copy->m_bUseAdvancedMenu = false;
    Form& form = Body().Group("Geometry Toolbar Setting").Grid(2);
    const auto box = [&form, copy](const char* name, const char* text, bool CGeometrySetting::*option) -> CheckField& {
        return form.Check(name, text, &((*copy).*option));
    };
    box("zoomListBox", "Show Zoom Selection Box", &CGeometrySetting::m_bDrawZoomListBox);
    box("scrollBar", "Show Scroll Bar", &CGeometrySetting::m_bDrawScrollBar);
    box("leftLabelMargin", "Show Left Margin Label Description", &CGeometrySetting::m_bDrawLeftLabelMargin);
    box("toolTips", "Show Tool Tips", &CGeometrySetting::m_bDrawToolTips);
    box("topRuler", "Show Top Ruler", &CGeometrySetting::m_bDrawTopRuler);
    auto& shot = box("shot", "Show Shot Location", &CGeometrySetting::m_bDrawShot);
    box("flag", "Show Flag", &CGeometrySetting::m_bDrawFlag);
    auto& geophones = box("geophones", "Show Geophone", &CGeometrySetting::m_bDrawGeophones);
    auto& channelLabel = box("channelLabel", "Show Channel Label", &CGeometrySetting::m_bDrawChannelLabel);
    box("battery", "Show Battery", &CGeometrySetting::m_bDrawBattery);
    box("batteryValue", "Show Battery Value", &CGeometrySetting::m_bDrawBatteryValue);
    auto& pc = box("pc", "Show PC", &CGeometrySetting::m_bDrawPC);
    box("bottomRuler", "Show Bottom Ruler", &CGeometrySetting::m_bDrawBottomRuler);
    auto& taper = box("taperGain", "Taper Gain", &CGeometrySetting::m_bDrawTaperGain);
    auto& units = box("brenlos", "Show Brenlo", &CGeometrySetting::m_bDrawBrenlos);
    auto& trigger = box("triggerLine", "Show Trigger Line", &CGeometrySetting::m_bDrawTriggerLine);
    auto& network = box("network", "Show Network Line", &CGeometrySetting::m_bDrawNetwork);
    box("animation", "Show Animation When Disarmed", &CGeometrySetting::m_bDrawCanadian);
    box("advancedMenu", "Use Advanced Menu", &CGeometrySetting::m_bUseAdvancedMenu);

    // A box whose needs are not met loses its check mark and is disabled; it comes back without one.
    const struct Dependency {
        CheckField* box;
        std::function<bool()> needs;
    } dependencies[] = {
        {&trigger, [&shot, &units] { return shot.Value() && units.Value(); }},
        {&network, [&units, &pc] { return units.Value() && pc.Value(); }},
        {&channelLabel, [&geophones] { return geophones.Value(); }},
        {&taper, [&geophones] { return geophones.Value(); }},
    };
    for (const Dependency& dependency : dependencies) {
        CheckField* dependent = dependency.box;
        const std::function<bool()> needs = dependency.needs;
        OnRefresh([dependent, needs] {
            const bool met = needs();
            if (!met)
                dependent->Set(false);
            dependent->Enable(met);
        });
    }
    if (!animationMode) {
        HideControl("animation");
        HideControl("advancedMenu");
    }
    AddApplyButton();
    OnStore([&options, copy, applied = std::move(applied)] {
        options = *copy;
        if (applied)
            applied();
    });
}

CGeophoneCableDlg::CGeophoneCableDlg(CableType& cable, QWidget* parent) : CZovDialog("Cable Wiring", parent)
{
    Body()
        .Group("Cable Wiring")
        .Radios("cable", &cable,
                {"High End Geophone Cable  (channel 1 furthest from Brenlo)",
                 "Low End Geophone Cable (channel 1 closest to Brenlo)", "Split Spread Geophone Cable ",
                 "Mixed Geophone Cable (combination of different type of cable)"});
}

CPcLocationDlg::CPcLocationDlg(float& location, QWidget* parent) : CZovDialog("PC Location", parent)
{
    Body().Number("pcLocation", "PC location", &location).Range(-kMaxPosition, kMaxPosition, kPositionRangeFault);
}
