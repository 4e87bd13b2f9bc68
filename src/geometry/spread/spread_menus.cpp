#include "geometry/spread/spread_menus.h"

namespace {

using Id = CommandId;

SpreadMenuItem Item(Id id, const char* text)
{
    return {id, text, {}};
}

SpreadMenuItem Separator()
{
    return {};
}

std::vector<SpreadMenuItem> SpreadItems()
{
    return {Item(Id::GeophoneInterval, "&1 Geophone Interval"),
            Item(Id::GroupShotLocations, "&2 Group/Shot Locations"),
            Item(Id::RollParameters, "&3 Roll Parameters"),
            Item(Id::RollRightUp, "&4 Roll Right/Up\tCTRL+END"),
            Item(Id::RollLeftDown, "&5 Roll Left/Down\tCTRL+HOME"),
            Item(Id::FreezeChannels, "&6 Freeze Channels"),
            Item(Id::SpecifyChannels, "&7 Specify Channels"),
            Item(Id::PreampGains, "&8 Preamp Gains"),
            Item(Id::ChannelRemapping, "&9 Channel Remapping"),
            Item(Id::NoiseSuppression, "&0 Noise Suppression"),
            Item(Id::DisplayCorrelation, "&Display Correlation"),
            Separator(),
            Item(Id::GeometryToolBarSettings, "&Geometry Tool Bar Display Setting"),
            Item(Id::GeophoneCableType, "&Select Geophone Cable Type"),
            {std::nullopt,
             "Zoom",
             {Item(Id::Zoom1, "x1"), Item(Id::Zoom2, "x2"), Item(Id::Zoom3, "x3"), Item(Id::Zoom4, "x4"),
              Item(Id::Zoom5, "x5"), Item(Id::Zoom10, "x10"), Item(Id::Zoom25, "x25"), Item(Id::Zoom50, "x50"),
              Item(Id::Zoom75, "x75"), Item(Id::Zoom100, "x100")}},
            {std::nullopt,
             "Dock",
             {Item(Id::DockGeometryAtBottom, "Dock Geometry Tool Bar At &Bottom Of Screen"),
              Item(Id::UndockGeometry, "&Undock Geometry Tool Bar")}}};
}

std::vector<SpreadMenuItem> SelectionItems(bool extended)
{
    if (!extended)
        return {Item(Id::DisableSelection, "&1 Disable Every Selected Data Channels (not Pilot or Aux) "),
                Item(Id::EnableSelection, "&2 Enable Every Selected Channels"), Separator(),
                Item(Id::SelectionHighGain, "&3 Set High Gain To Every Selected Channels"),
                Item(Id::SelectionLowGain, "&4 Set Low Gain To Every Selected Channels")};
    return {Item(Id::SelectionToData, "&1 Set Every Selected Channels To Data"),
            Item(Id::SelectionToAux, "&2 Set Every Selected Channels To Aux"),
            Item(Id::SelectionToInactive, "&3 Set  Every Selected  Channels To Inactive"),
            Separator(),
            Item(Id::DisableSelection, "&4 Disable Every Selected Data Channels (not Pilot or Aux) "),
            Item(Id::EnableSelection, "&5 Enable Every Selected Channels"),
            Separator(),
            Item(Id::FreezeSelection, "&6 Freeze All Selected Channels"),
            Item(Id::UnfreezeSelection, "&7 Unfreeze All Selected Channels"),
            Separator(),
            Item(Id::SelectionHighGain, "&8 Set High Gain To Every Selected Channels"),
            Item(Id::SelectionLowGain, "&9 Set Low Gain To Every Selected Channels")};
}

std::vector<SpreadMenuItem> ChannelItems(bool extended)
{
    if (!extended)
        return {Item(Id::DisableChannel, "&1 Disable Data Channel (Not Pilot or Aux)"),
                Item(Id::EnableChannel, "&2 Enable Channel"), Separator(),
                Item(Id::ChannelHighGain, "&3 Set Channel To High Gain"),
                Item(Id::ChannelLowGain, "&4 Set Channel To Low Gain")};
    return {Item(Id::ChannelToData, "&1 Set Channel To Data"),
            Item(Id::ChannelToAux, "&2 Set Channel To Aux"),
            Item(Id::ChannelToInactive, "&3 Set Channel To Inactive"),
            Item(Id::ChannelToPilot, "&4 Set Channel To Pilot"),
            Separator(),
            Item(Id::DisableChannel, "&5 Disable Data Channel (Not Pilot or Aux)"),
            Item(Id::EnableChannel, "&6 Enable Channel"),
            Separator(),
            Item(Id::FreezeChannel, "&7 Freeze Channel"),
            Item(Id::UnfreezeChannel, "&8 Unfreeze Channel"),
            Separator(),
            Item(Id::ChannelHighGain, "&9 Set Channel To High Gain"),
            Item(Id::ChannelLowGain, "&0 Set Channel To Low Gain")};
}

std::vector<SpreadMenuItem> UnitItems(bool extended)
{
    std::vector<SpreadMenuItem> items{Item(Id::UnitStatus, "&1 Brenlo Status"), Item(Id::PingUnit, "&2 Ping Brenlo"),
                                      Item(Id::UnitAsMasterTrigger, "&3 Set Brenlo As Master Trigger"), Separator()};
    if (extended)
        items.insert(items.end(),
                     {Item(Id::UnitToData, "&4 Set Every Channels In This Brenlo To Data"),
                      Item(Id::UnitToAux, "&5 Set Every Channels In This Brenlo To Aux"),
                      Item(Id::UnitToInactive, "&6 Set  Every Channels In This Brenlo To Inactive"), Separator(),
                      Item(Id::DisableUnit, "&7 Disable Every Data Channels (not Pilot or Aux) In This Brenlo"),
                      Item(Id::EnableUnit, "&8 Enable Every Channels In This Brenlo"), Separator(),
                      Item(Id::FreezeUnit, "&9 Freeze All Channels In This Brenlo"),
                      Item(Id::UnfreezeUnit, "&0 Unfreeze All Channels In This Brenlo"), Separator(),
                      Item(Id::UnitHighGain, "Set &High Gain In Brenlo"),
                      Item(Id::UnitLowGain, "Set &Low Gain In Brenlo"), Separator()});
    items.push_back(Item(Id::GeophoneCableType, "Select Geophone Cable Type"));
    return items;
}

} // namespace

std::vector<SpreadMenuItem> SpreadMenuItems(SpreadMenu menu, bool extended)
{
    switch (menu) {
    case SpreadMenu::Spread: return SpreadItems();
    case SpreadMenu::Selection: return SelectionItems(extended);
    case SpreadMenu::Channel: return ChannelItems(extended);
    case SpreadMenu::Unit: return UnitItems(extended);
    case SpreadMenu::Taper:
        return {Item(Id::PreampGains, "&1 Preamp Gains"),
                Item(Id::NextTaperGainSymbol, "&2 Select Next Taper Gain Symbol")};
    case SpreadMenu::Threshold:
        return {Item(Id::NoiseSuppression, "&1 Noise Suppression"),
                Item(Id::ComputeThresholdFunction, "&2 Compute New Threshold Function"),
                Item(Id::RefreshThresholdGraph, "&3 Refresh Graph"),
                Item(Id::PlotThresholdEachShot, "&4 Plot Threshold Graph Each Shot or File Read"),
                Item(Id::HideThresholdGraph, "&5 Hide Graph")};
    case SpreadMenu::Shot:
        return {Item(Id::GroupShotLocations, "&1 Enter Shot Location"),
                Item(Id::PlaceShotAtMouse, "&2 Set Shot Location At Mouse Cursor Location"),
                Item(Id::NextShotSymbol, "&3 Select Next Shot Location Symbol")};
    case SpreadMenu::PC:
        return {Item(Id::PlacePcAtMouse, "&1Set PC Location At Mouse Cursor Location"),
                Item(Id::NextPcSymbol, "&2 Select Next PC Symbol")};
    }
    return {};
}
