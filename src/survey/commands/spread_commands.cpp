// The commands of the spread display's context menus and of its bar: on the unit, the channel or the selection that
// the operator right-clicked, on the shot, the PC and the threshold graph, and the bar's zoom, docking and dialogs.

#include "core/settings/hidden_modes.h"
#include "dialogs/network/network_commands.h"
#include "geometry/spread/geometry_tool_bar.h"
#include "geometry/spread/spread_dialogs.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "network/slave_driver.h"
#include "processing/processing_block.h"
#include "survey/commands/acquisition_commands.h"
#include "survey/commands/channel_commands.h"
#include "survey/commands/script_commands.h"
#include "survey/commands/topics.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"

namespace {

constexpr const char* kChannelRefusal = "CANNOT CHANGE CHANNELS WHILE ACQUIRING OR BUSY";
constexpr const char* kGainRefusal = "CANNOT CHANGE PREAMP GAINS WHILE ACQUIRING OR BUSY";
constexpr const char* kMasterRefusal = "CANNOT CHANGE SET MASTER TRIGGER WHILE ACQUIRING OR BUSY";

CGeometryToolBarDlg& Bar(CLogDoc& doc)
{
    return doc.Frame().GeometryBar();
}

CGeometryStatic& Display(CLogDoc& doc)
{
    return Bar(doc).Display();
}

const SpreadContext& Context(CLogDoc& doc)
{
    return Display(doc).Context();
}

// The first board of the unit under the last unit menu, from 0; none when the unit has none.
std::optional<int> UnitBoard(CLogDoc& doc)
{
    const SpreadContext& context = Context(doc);
    const std::optional<int> board = doc.Config().BrenloToBoardNumber(context.line + 1, context.unit + 1);
    return board ? std::optional(*board - 1) : std::nullopt;
}

// The channels of that unit in the record's order; empty for a unit without channels.
ChannelIndexes UnitChannels(CLogDoc& doc)
{
    const SpreadContext& context = Context(doc);
    const CInitInfo& config = doc.Config();
    if (!UnitBoard(doc) || context.line < 0 || context.line >= config.GetNumLines() || context.unit < 0 ||
        context.unit >= config.GetNumBrenlosOnLine(context.line))
        return {};
    const CBrenloSegment& line = config.m_Lines[static_cast<std::size_t>(context.line)];
    const CBrenlo& unit = line.m_Units[static_cast<std::size_t>(context.unit)];
    if (unit.m_nNumChannels <= 0)
        return {};
    const int first = line.m_nFirstChannel + unit.m_nFirstChannel;
    const int last = std::min(first + unit.m_nNumChannels, kMaxChannels) - 1;
    return RemappedChannelRange(first, last, config);
}

ChannelIndexes SelectedChannels(CLogDoc& doc)
{
    return FlaggedChannels(Context(doc).selected);
}

ChannelIndexes MenuChannel(CLogDoc& doc)
{
    return {Context(doc).channel};
}

bool TaperStyle(CLogDoc& doc)
{
    return doc.Params().GetGainStyle() == GainStyle::Taper;
}

bool ReplaceOnly(CLogDoc& doc)
{
    return doc.Params().m_nClateMode == StackMode::Replace;
}

// What a channel command does to its channels.
struct ChannelAction {
    std::function<bool(CLogDoc&, const ChannelIndexes&)> run;
    const char* refusal;
    bool (*disabledWhen)(CLogDoc&) = nullptr;
};

ChannelAction Kind(ChannelKind kind)
{
    return {[kind](CLogDoc& doc, const ChannelIndexes& c) { return SetChannelKind(doc, kind, c); }, kChannelRefusal};
}

ChannelAction Freeze(bool freeze)
{
    return {[freeze](CLogDoc& doc, const ChannelIndexes& c) { return FreezeChannels(doc, c, freeze); }, kChannelRefusal,
            ReplaceOnly};
}

ChannelAction Gain(bool high)
{
    return {[high](CLogDoc& doc, const ChannelIndexes& c) { return SetChannelGains(doc, high, c); }, kGainRefusal,
            TaperStyle};
}

// Each action on channels, as the unit, the channel and the selection menus offer it.
struct ChannelCommands {
    CommandId unit;
    CommandId channel;
    CommandId selection;
    ChannelAction action;
};

const std::vector<ChannelCommands>& ChannelCommandTable()
{
    using Id = CommandId;
    static const std::vector<ChannelCommands> table{
        {Id::UnitToData, Id::ChannelToData, Id::SelectionToData, Kind(ChannelKind::Data)},
        {Id::UnitToAux, Id::ChannelToAux, Id::SelectionToAux, Kind(ChannelKind::Aux)},
        {Id::UnitToInactive, Id::ChannelToInactive, Id::SelectionToInactive, Kind(ChannelKind::Inactive)},
        {Id::DisableUnit, Id::DisableChannel, Id::DisableSelection, Kind(ChannelKind::Disabled)},
        {Id::EnableUnit, Id::EnableChannel, Id::EnableSelection, Kind(ChannelKind::Enabled)},
        {Id::FreezeUnit, Id::FreezeChannel, Id::FreezeSelection, Freeze(true)},
        {Id::UnfreezeUnit, Id::UnfreezeChannel, Id::UnfreezeSelection, Freeze(false)},
        {Id::UnitHighGain, Id::ChannelHighGain, Id::SelectionHighGain, Gain(true)},
        {Id::UnitLowGain, Id::ChannelLowGain, Id::SelectionLowGain, Gain(false)},
    };
    return table;
}

CommandTable::Command& AddChannelAction(CommandTable& table, CommandId id, const ChannelAction& action,
                                        ChannelIndexes (*channels)(CLogDoc&))
{
    CommandTable::Command& command = table.Add(id, [action, channels](CLogDoc& doc) {
        const ChannelIndexes chosen = channels(doc);
        if (!chosen.empty())
            action.run(doc, chosen);
    });
    command.Guard(action.refusal);
    if (action.disabledWhen)
        command.EnabledWhen([disabled = action.disabledWhen](CLogDoc& doc) { return !disabled(doc); });
    return command;
}

void AddUnitCommands(CommandTable& table)
{
    table.Add(CommandId::UnitStatus, [](CLogDoc& doc) {
        if (const std::optional<int> board = UnitBoard(doc))
            ShowConfigurationStatus(&doc.Frame(), doc.GetServices().driver, BoardSelection{Context(doc).line, *board});
    });
    table
        .Add(CommandId::PingUnit,
             [](CLogDoc& doc) {
                 // The blinking light is the answer that the operator looks for.
                 if (const std::optional<int> board = UnitBoard(doc); board && !doc.GetServices().run.noBoards)
                     static_cast<void>(doc.GetServices().driver.Init().BlinkPowerLedCmd(Context(doc).line, *board));
             })
        .TalksToBoards();
    table
        .Add(CommandId::UnitAsMasterTrigger,
             [](CLogDoc& doc) {
                 if (UnitBoard(doc))
                     SetMasterTriggerUnit(doc, Context(doc).line, Context(doc).unit);
             })
        .Guard(kMasterRefusal);
    for (const ChannelCommands& command : ChannelCommandTable())
        AddChannelAction(table, command.unit, command.action, UnitChannels);
}

void AddChannelMenuCommands(CommandTable& table)
{
    for (const ChannelCommands& command : ChannelCommandTable())
        AddChannelAction(table, command.channel, command.action, MenuChannel);
    // Random-source correlation takes its pilot from elsewhere.
    table.Add(CommandId::ChannelToPilot, [](CLogDoc& doc) { SetPilotChannel(doc, Context(doc).channel); })
        .Guard(kChannelRefusal)
        .EnabledWhen([](CLogDoc& doc) { return doc.Params().m_iAcqCorrelationType != CorrelationType::RandomSource; });
}

// The guard comes first, so a refusal can come with an empty selection; refused or not, the selection is gone after.
void AddSelectionCommands(CommandTable& table)
{
    for (const ChannelCommands& command : ChannelCommandTable()) {
        const ChannelAction action = command.action;
        CommandTable::Command& added = table.Add(command.selection, [action](CLogDoc& doc) {
            if (doc.Frame().WaitWhileAcquisitionBusy(action.refusal)) {
                const ChannelIndexes chosen = SelectedChannels(doc);
                if (!chosen.empty())
                    action.run(doc, chosen);
            }
            Display(doc).ClearGeophoneSelection();
        });
        added.TalksToBoards();
        if (action.disabledWhen)
            added.EnabledWhen([disabled = action.disabledWhen](CLogDoc& doc) { return !disabled(doc); });
    }
}

// The record that the threshold graph's commands work on; none for a file of another format than SEG-2.
template <class Operation>
void OnGraphRecord(CLogDoc& doc, Operation operation)
{
    // A record read from a file of another format has no graph.
    const CSeisData* record = GetCurrentRecord(doc);
    if (!record || (IsReadFromFile(record->GetDataState()) && record->m_fileType != FileType::Seg2))
        return;
    MakeThresholdGraphSource(doc).withCurrentBlock(
        [&doc, &operation](const ProcessingBlock& block) { operation(doc.Params().m_NoiseSuppressionFilter, block); });
}

void AddGraphCommands(CommandTable& table)
{
    table
        .Add(CommandId::ComputeThresholdFunction,
             [](CLogDoc& doc) {
                 OnGraphRecord(doc, [](CNoiseSuppressionFilter& filter, const ProcessingBlock& block) {
                     filter.RecomputeThresholdGraph(block, false);
                 });
             })
        .EnabledWhen([](CLogDoc& doc) { return Display(doc).Renderer().Bars().levels != nullptr; });
    table.Add(CommandId::RefreshThresholdGraph, [](CLogDoc& doc) {
        OnGraphRecord(doc, [](CNoiseSuppressionFilter& filter, const ProcessingBlock& block) {
            filter.ShowThresholdGraph(block);
        });
    });
    table
        .Add(CommandId::PlotThresholdEachShot,
             [](CLogDoc& doc) {
                 CNoiseSuppressionFilter& filter = doc.Params().m_NoiseSuppressionFilter;
                 filter.SetAutoPlotRmsValue(!filter.GetAutoPlotRmsValue());
                 OnGraphRecord(doc, [](CNoiseSuppressionFilter& f, const ProcessingBlock& block) {
                     f.ShowThresholdGraph(block);
                 });
             })
        .CheckedWhen([](CLogDoc& doc) { return doc.Params().m_NoiseSuppressionFilter.GetAutoPlotRmsValue(); });
    table
        .Add(CommandId::HideThresholdGraph,
             [](CLogDoc& doc) { doc.Params().m_NoiseSuppressionFilter.HideThresholdGraph(); })
        .EnabledWhen([](CLogDoc& doc) { return !doc.Params().m_NoiseSuppressionFilter.GetAutoPlotRmsValue(); });
}

void AddDisplayCommands(CommandTable& table)
{
    table.Add(CommandId::PlaceShotAtMouse, [](CLogDoc& doc) { Display(doc).ShotPlacementMode() ^= true; })
        .CheckedWhen([](CLogDoc& doc) { return Display(doc).ShotPlacementMode(); });
    table.Add(CommandId::PlacePcAtMouse, [](CLogDoc& doc) { Display(doc).PCPlacementMode() ^= true; })
        .CheckedWhen([](CLogDoc& doc) { return Display(doc).PCPlacementMode(); });
    table.Add(CommandId::NextShotSymbol, [](CLogDoc& doc) { Display(doc).SelectNextShotSymbol(); });
    table.Add(CommandId::NextPcSymbol, [](CLogDoc& doc) { Display(doc).SelectNextPCSymbol(); });
    table.Add(CommandId::NextTaperGainSymbol, [](CLogDoc& doc) { Display(doc).SelectNextTaperGainSymbol(); });
    table.Add(CommandId::PcLocation, [](CLogDoc& doc) {
        float& location = doc.Params().m_GeometrySetting.m_fPCLocationX;
        if (CPcLocationDlg(location, &doc.Frame()).DoModal())
            doc.SaveParameterFiles();
    });
    table.Add(CommandId::GeometryToolBarSettings, [](CLogDoc& doc) {
        CGeometryToolbarSetting(
            doc.Params().m_GeometrySetting, TheHiddenModes().animation, [&doc] { Bar(doc).RedrawGeometry(); },
            &doc.Frame())
            .DoModal();
    });
    table.Add(CommandId::GeophoneCableType, [](CLogDoc& doc) {
        if (CGeophoneCableDlg(doc.Params().m_GeometrySetting.m_iCableType, &doc.Frame()).DoModal())
            Bar(doc).RedrawGeometry();
    });
    for (int index = 0; index < CGeometryToolBarDlg::kZoomCount; ++index) {
        const auto id = static_cast<CommandId>(static_cast<int>(CommandId::Zoom1) + index);
        table.Add(id, [id](CLogDoc& doc) { Bar(doc).ApplyZoomCommand(id); }).CheckedWhen([index](CLogDoc& doc) {
            return Bar(doc).ZoomIndex() == index;
        });
    }
    // The bar docks at the bottom only.
    table.Add(CommandId::DockGeometryAtTop, [](CLogDoc& doc) { Bar(doc).DockAtBottom(); });
    table.Add(CommandId::DockGeometryAtBottom, [](CLogDoc& doc) { Bar(doc).DockAtBottom(); });
    table.Add(CommandId::UndockGeometry, [](CLogDoc& doc) { Bar(doc).Undock(); });
    table.Add(CommandId::RedrawGeometry, [](CLogDoc& doc) { Bar(doc).RedrawGeometry(); });
}

} // namespace

void AddSpreadCommands(CommandTable& table)
{
    AddUnitCommands(table);
    AddChannelMenuCommands(table);
    AddSelectionCommands(table);
    AddGraphCommands(table);
    AddDisplayCommands(table);
}
