#include "survey/commands/channel_commands.h"

#include "core/operator/messages.h"
#include "dialogs/acquisition/preamp_gain_dlg.h"
#include "dialogs/display/taper_dlg.h"
#include "geometry/layout/channel_remap.h"
#include "geometry/layout/repeater_dlg.h"
#include "geometry/marine/marine_individual_gain_dlg.h"
#include "geometry/setup/geometry_dlg.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "survey/commands/geometry_commands.h"
#include "survey/commands/geometry_log.h"
#include "survey/commands/setting_sequence.h"
#include "survey/commands/topics.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/log/setup_writers.h"
#include "survey/log_doc.h"
#include "widgets/message_dialog.h"

namespace {

using Row = CPJGeometryDlg::Row;

bool ChangeKind(CParams& p, ChannelKind kind, const ChannelIndexes& channels)
{
    switch (kind) {
    case ChannelKind::Data: return p.SetChannelsData(channels);
    case ChannelKind::Aux: return p.SetChannelsAux(channels);
    case ChannelKind::Inactive: return p.SetChannelsInactive(channels);
    case ChannelKind::Enabled: return p.ActivateChannels(channels);
    case ChannelKind::Disabled: return p.DeactivateChannels(channels);
    }
    return false;
}

// The end of a change to the kinds or freezing of channels: the windows follow, the boards learn which channels are
// frozen, and the survey saves and logs the spread.
void FinishSpreadChange(CLogDoc& doc)
{
    RefreshChannelWindows(doc);
    Send(doc, {&BoardCommands::SetFreezeChanls});
    doc.SaveParameterFiles();
    LogSpread(doc);
}

// The end of a change to the gains: the next SEG-Y file gets a new reel header, the boards get the gains and the noise
// suppression that follows them, and the survey saves and logs the gain style.
void FinishGainChange(CLogDoc& doc)
{
    doc.Params().m_bDoSegYReelHeader = true;
    Send(doc, {&BoardCommands::SetPreampGains, &BoardCommands::SetNoiseSuppression});
    doc.SaveParameterFiles();
    LogGainStyle(doc);
}

} // namespace

bool SetChannelKind(CLogDoc& doc, ChannelKind kind, const ChannelIndexes& channels)
{
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return false;
    CParams& p = doc.Params();
    p.m_bDoSegYReelHeader = true;
    ChangeKind(p, kind, channels);
    p.BuildDeadChannelList();
    Send(doc, {&BoardCommands::SetActiveChanls, &BoardCommands::SetNoiseSuppression, &BoardCommands::ClearAcqMemory});
    ClearCurrentDataElement(doc);
    FinishSpreadChange(doc);
    return true;
}

bool SetPilotChannel(CLogDoc& doc, int channel)
{
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return false;
    CParams& p = doc.Params();
    p.m_bDoSegYReelHeader = true;
    p.SetPilotChannel(channel);
    p.BuildDeadChannelList();
    Send(doc, {&BoardCommands::SetAcqs, &BoardCommands::SetActiveChanls, &BoardCommands::SetNoiseSuppression,
               &BoardCommands::ClearAcqMemory});
    ClearCurrentDataElement(doc);
    FinishSpreadChange(doc);
    return true;
}

bool FreezeChannels(CLogDoc& doc, const ChannelIndexes& channels, bool freeze)
{
    const DisarmedScope disarmed(doc);
    CParams& p = doc.Params();
    p.m_bDoSegYReelHeader = true;
    if (freeze)
        p.FreezeChannels(channels);
    else
        p.UnfreezeChannels(channels);
    p.BuildDeadChannelList();
    Send(doc, {&BoardCommands::SetActiveChanls, &BoardCommands::SetNoiseSuppression});
    FinishSpreadChange(doc);
    return true;
}

bool SetChannelGains(CLogDoc& doc, bool high, const ChannelIndexes& channels)
{
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return false;
    doc.Params().SetChannelGains(high, channels, doc.Config());
    FinishGainChange(doc);
    return true;
}

bool SpecifyChannels(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return false;
    CPJGeometryDlg dialog(doc.Params(), doc.Config(), nullptr, MemoryForGeometry(doc), Row::Use, &doc.Frame());
    if (!dialog.DoModal())
        return false;
    doc.Params().m_bDoSegYReelHeader = true;
    SendSpread(doc);
    if (dialog.UseChanged() || dialog.GainChanged()) {
        Send(doc, {&BoardCommands::ClearAcqMemory});
        ClearCurrentDataElement(doc);
        if (dialog.GainChanged())
            LogGainStyle(doc);
        RefreshChannelWindows(doc);
    }
    LogSpread(doc);
    doc.SaveParameterFiles();
    return true;
}

bool EditFrozenChannels(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    // Gains and kinds may be changed only over an empty memory; freezing always.
    const DataState state = GetCurrentDataState(doc);
    const bool fromFile = IsReadFromFile(state);
    CPJGeometryDlg dialog(doc.Params(), doc.Config(), nullptr, fromFile ? state : DataState::Unsaved, Row::Freeze,
                          &doc.Frame());
    if (!dialog.DoModal())
        return false;
    CParams& p = doc.Params();
    p.m_bDoSegYReelHeader = true;
    p.BuildDeadChannelList();
    if (dialog.UseChanged())
        Send(doc, {&BoardCommands::SetActiveChanls});
    if (dialog.FreezeChanged())
        Send(doc, {&BoardCommands::SetFreezeChanls});
    if (dialog.GainChanged()) {
        p.ComputeChannelGains(doc.Config());
        Send(doc, {&BoardCommands::SetPreampGains});
        LogGainStyle(doc);
    }
    if (dialog.UseChanged() || dialog.FreezeChanged() || dialog.GainChanged())
        Send(doc, {&BoardCommands::SetNoiseSuppression});
    LogSpread(doc);
    doc.SaveParameterFiles();
    if (dialog.UseChanged())
        ClearCurrentDataElement(doc);
    if (dialog.UseChanged() || dialog.FreezeChanged())
        RefreshChannelWindows(doc);
    return true;
}

bool EditPreampGains(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return false;
    CParams& p = doc.Params();
    if (!Accepted(CPJPreampGainDlg(p, doc.Config(), &doc.Frame())))
        return false;
    const GainStyle style = p.GetGainStyle();
    const auto refreshChannels = [&] {
        p.BuildDeadChannelList();
        p.ComputeChannelGains(doc.Config());
        Send(doc, {&BoardCommands::SetActiveChanls});
        ClearCurrentDataElement(doc);
        Send(doc, {&BoardCommands::SetFreezeChanls});
        RefreshChannelWindows(doc);
    };
    if (style == GainStyle::Taper || style == GainStyle::Roll) {
        // Cancel keeps the radius the taper had.
        CTaperDlg(p, &doc.Frame()).DoModal();
        refreshChannels();
    } else if (style == GainStyle::Individual && !p.IsMarine()) {
        CPJGeometryDlg dialog(p, doc.Config(), nullptr, MemoryForGeometry(doc), Row::Gain, &doc.Frame());
        dialog.DoModal();
        refreshChannels();
    } else if (style == GainStyle::Individual) {
        const int channels = doc.Config().GetTotalChannels();
        if (channels <= 1)
            return true;
        if (!Accepted(CMarineIndividualGainDlg(p, channels, &doc.Frame())))
            return true;
        refreshChannels();
    } else {
        p.ComputeChannelGains(doc.Config());
    }
    FinishGainChange(doc);
    return true;
}

bool EditChannelRemapping(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return false;
    const bool changed = Accepted(CChannelRemap(doc.Config(), &doc.Frame()));
    if (changed) {
        doc.Params().m_bDoSegYReelHeader = true;
        Send(doc, {&BoardCommands::SetActiveChanls, &BoardCommands::SetFreezeChanls, &BoardCommands::SetPreampGains,
                   &BoardCommands::SetNoiseSuppression, &BoardCommands::ClearAcqMemory});
        ClearCurrentDataElement(doc);
    }
    PostFrameCommand(CommandId::RedrawGeometry);
    return changed;
}

bool SelectRepeaterBoards(CLogDoc& doc)
{
    if (!Confirm(&doc.Frame(), "Program will need to be restarted after configuration is changed.\nContinue?"))
        return false;
    if (!Accepted(CRepeaterDlg(doc.Config(), &doc.Frame())))
        return false;
    doc.Frame().RequestRestart(false);
    return true;
}

void AddChannelCommands(CommandTable& table)
{
    table.Add(CommandId::SpecifyChannels, [](CLogDoc& doc) { SpecifyChannels(doc); })
        .Guard("CANNOT CHANGE ACTIVE CHANNELS WHILE ACQUIRING OR BUSY");
    table.Add(CommandId::PreampGains, [](CLogDoc& doc) { EditPreampGains(doc); })
        .Guard("CANNOT CHANGE PREAMP GAINS WHILE ACQUIRING OR BUSY");
    table.Add(CommandId::FreezeChannels, [](CLogDoc& doc) { EditFrozenChannels(doc); })
        .Guard("CANNOT FREEZE CHANNEL WHILE ACQUIRING OR BUSY");
    table.Add(CommandId::ChannelRemapping, [](CLogDoc& doc) { EditChannelRemapping(doc); })
        .Guard("CANNOT EXECUTE CHANNEL REMAPPING WHILE ACQUIRING OR BUSY");
    table.Add(CommandId::SelectRepeaterBoards, [](CLogDoc& doc) { SelectRepeaterBoards(doc); })
        .Guard("CANNOT CONFIGURE WHILE ACQUIRING OR BUSY");
}
