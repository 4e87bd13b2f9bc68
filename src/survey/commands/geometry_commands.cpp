#include "survey/commands/geometry_commands.h"

#include "core/operator/messages.h"
#include "geometry/marine/marine_geometry_dlg.h"
#include "geometry/positions.h"
#include "geometry/setup/crosswell_dlg.h"
#include "geometry/setup/geometry_dlg.h"
#include "geometry/setup/roll_param_dlg.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "survey/commands/geometry_log.h"
#include "survey/commands/setting_sequence.h"
#include "survey/commands/topics.h"
#include "survey/commands/velocity_analysis.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/log/setup_writers.h"
#include "survey/log_doc.h"
#include "widgets/message_dialog.h"

#include <cmath>
#include <memory>

namespace {

bool DependsOnShot(GainStyle style)
{
    return style == GainStyle::Taper || style == GainStyle::Roll;
}

// The spread rolls only after a record that was saved automatically.
void OfferStorageForAutoRoll(CLogDoc& doc)
{
    const CParams& p = doc.Params();
    if (p.m_iChannelAutoRollOnAutoSave == AutoRoll::Off)
        return;
    const char* warning = nullptr;
    if (!p.m_bAutoSave)
        warning = "Warning: Auto Roll has been set, but Auto Save is not enable. Do you want to set up Auto Save Now?";
    else if (!p.m_bSaveToTape && !p.m_bSaveToDisk)
        warning = "Warning: Auto Roll has been set, but no storage device have been selected. Do you want to set up "
                  "Storage Parameters now?";
    if (warning && ShowMessage(&doc.Frame(), warning, {BoxButtons::YesNo, BoxIcon::Warning}) == BoxAnswer::Yes)
        doc.Frame().RunCommand(CommandId::StorageParameters);
}

} // namespace

void SendSpread(CLogDoc& doc)
{
    CParams& p = doc.Params();
    p.BuildDeadChannelList();
    Send(doc, {&BoardCommands::SetActiveChanls, &BoardCommands::SetFreezeChanls});
    p.ComputeChannelGains(doc.Config());
    Send(doc, {&BoardCommands::SetPreampGains, &BoardCommands::SetNoiseSuppression});
}

DataState MemoryForGeometry(CLogDoc& doc)
{
    const DataState state = GetCurrentDataState(doc);
    return state == DataState::MemoryClear && doc.Params().m_iStackCount > 0 ? DataState::Unsaved : state;
}

CSeisData* GetCurrentSeg2FileRecord(CLogDoc& doc)
{
    CSeisData* record = GetCurrentRecord(doc);
    if (!record || record->m_fileType != FileType::Seg2)
        return nullptr;
    switch (record->GetDataState()) {
    case DataState::ReadFromDisk:
    case DataState::ReadFromTape:
    case DataState::SavedAfterDiskRead:
    case DataState::SavedAfterTapeRead: return record;
    default: return nullptr;
    }
}

bool EditGeometry(CLogDoc& doc, bool refresh)
{
    if (doc.Params().IsMarine())
        return EditMarineGeometry(doc);
    doc.Config().m_bGeometryChanged = false;
    const DisarmedScope disarmed(doc);
    // A record read from a file has a geometry of its own, which the boards' memory does not care about.
    CSeisData* record = GetCurrentSeg2FileRecord(doc);
    if (!record && !ConfirmMemoryClear(doc))
        return false;
    CParams& p = doc.Params();
    CPJGeometryDlg dialog(p, doc.Config(), record, MemoryForGeometry(doc), CPJGeometryDlg::Row::Shot, &doc.Frame());
    if (!dialog.DoModal())
        return false;
    p.m_bDoSegYReelHeader = true;
    if (!record) {
        SendSpread(doc);
        if (dialog.GainChanged())
            LogGainStyle(doc);
        doc.SaveParameterFiles();
    }
    LogSpread(doc, record);
    if (!record && (dialog.UseChanged() || dialog.FreezeChanged() || dialog.GainChanged() || refresh))
        RefreshChannelWindows(doc);
    return true;
}

bool EditMarineGeometry(CLogDoc& doc)
{
    doc.Config().m_bGeometryChanged = false;
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return false;
    CParams& p = doc.Params();
    const int channels = doc.Config().GetTotalChannels();
    if (channels <= 1)
        return true;
    // The streamer is laid out from the shot, in metres. That becomes the survey's only once the operator agrees.
    const auto proposal = std::make_unique<CParams>(p);
    proposal->m_fShotLocation = 0;
    if (!Accepted(CMarineGeometryDlg(*proposal, channels, &doc.Frame())))
        return false;
    p.m_fShotLocation = 0;
    p.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay = LocationUnit::Meters;
    p.m_GeophonesLocation.m_iGeophoneIntervalUnitForSaving = LocationUnit::Meters;
    p.m_MarineGeometry = proposal->m_MarineGeometry;
    std::copy_n(proposal->m_iChanlMode.begin(), channels, p.m_iChanlMode.begin());
    std::copy_n(proposal->m_iGainNdx.begin(), channels, p.m_iGainNdx.begin());
    std::copy_n(proposal->m_iPhoneLocation.begin(), channels, p.m_iPhoneLocation.begin());
    p.m_SpreadCenter = ToHundredths(p.m_fShotLocation);
    p.m_bDoSegYReelHeader = true;

    p.BuildDeadChannelList();
    p.ComputeChannelGains(doc.Config());
    Send(doc, {&BoardCommands::SetActiveChanls});
    ClearCurrentDataElement(doc);
    Send(doc, {&BoardCommands::SetFreezeChanls, &BoardCommands::SetPreampGains, &BoardCommands::SetNoiseSuppression});
    RefreshChannelWindows(doc);
    doc.SaveParameterFiles();
    LogGainStyle(doc);
    LogSpread(doc);
    return true;
}

bool EditCrosswellGeometry(CLogDoc& doc, bool editable)
{
    if (!Accepted(CCrosswellDlg(doc.Params(), doc.Config().GetTotalChannels(), editable, &doc.Frame())))
        return false;
    doc.SaveParameterFiles();
    LogProfiles(doc);
    return true;
}

bool SetShotLocation(CLogDoc& doc, float location)
{
    if (!IsStorablePosition(location)) {
        ShowMessage(&doc.Frame(), kPositionRangeFault);
        return false;
    }
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return false;
    CParams& p = doc.Params();
    p.m_fShotLocation = location;
    p.m_SpreadCenter = ToHundredths(location);
    LogShotLocation(doc);
    if (DependsOnShot(p.GetGainStyle())) {
        p.BuildDeadChannelList();
        p.ComputeChannelGains(doc.Config());
        Send(doc, {&BoardCommands::SetActiveChanls});
        ClearCurrentDataElement(doc);
        p.m_bDoSegYReelHeader = true;
        Send(doc, {&BoardCommands::SetFreezeChanls, &BoardCommands::SetPreampGains});
        RefreshChannelWindows(doc);
        LogGainStyle(doc);
    }
    // The noise suppression's threshold depends on the distance from the shot.
    Send(doc, {&BoardCommands::SetNoiseSuppression});
    doc.SaveParameterFiles();
    return true;
}

bool Roll(CLogDoc& doc, RollDirection direction, RollCause cause)
{
    const DisarmedScope disarmed(doc);
    CParams& p = doc.Params();
    const bool interactive = cause == RollCause::Operator;
    if (interactive && !ConfirmMemoryClear(doc))
        return false;
    if (!interactive && (GetCurrentDataState(doc) != DataState::MemoryClear || p.m_iStackCount > 0)) {
        // The saved shot is kept on screen; only the stack is forgotten.
        Send(doc, {&BoardCommands::ClearAcqMemory});
        ResetStackCount(doc);
    }
    // The boards' trigger flags start afresh when the acquisition arms them for the next shot.
    p.m_bDoSegYReelHeader = true;

    const bool forward = direction == RollDirection::RightOrUp;
    const int d = forward ? 1 : -1;
    if (p.m_bCrosswellSurvey)
        p.m_fSourceDepth += d * std::abs(p.m_fSourceSpacing);
    p.m_fShotLocation += d * std::abs(p.m_GeophonesLocation.m_fGeophoneInterval * p.m_fShotIncrement);
    // Back and forth returns the centre of the gains to where it was.
    if (p.GetGainStyle() == GainStyle::Roll)
        p.m_SpreadCenter += d * p.m_CenterIncr;
    for (int step = 0; step < std::abs(p.m_iChannelRollIncrement); ++step)
        p.RollChannels(forward);
    p.BuildDeadChannelList();
    p.ComputeChannelGains(doc.Config());
    Send(doc, {&BoardCommands::SetAcqs, &BoardCommands::SetActiveChanls});
    if (interactive) {
        Send(doc, {&BoardCommands::ClearAcqMemory});
        ClearCurrentDataElement(doc);
    }
    RefreshRolledWindows(doc);
    Send(doc, {&BoardCommands::SetFreezeChanls, &BoardCommands::SetPreampGains, &BoardCommands::SetNoiseSuppression});
    doc.SaveParameterFiles();
    LogRoll(doc, forward);
    if (p.m_iAcqCorrelationType == CorrelationType::RandomSource && p.m_SpikeC.CountSpikeChannels() == 0)
        ShowMessage(&doc.Frame(),
                    "*** ALL WACKER CHANNELS HAVE BEEN DISABLED ***\nPlease set the correct correlation parameters\n",
                    BoxIcon::Error);
    return true;
}

bool EditRollParameters(CLogDoc& doc)
{
    CSeisData* record = GetCurrentSeg2FileRecord(doc);
    if (record) {
        // Only the record's own shot increment, in geophone intervals of the record.
        GeometryParams edited;
        edited.m_fShotIncrement = record->m_fShotIncrement;
        if (!Accepted(CMiniRollParamDlg(edited, record, &doc.Frame())))
            return false;
        record->m_fShotIncrement = edited.m_fShotIncrement;
        LogRollSettings(doc, record);
        return true;
    }
    if (!Accepted(CMiniRollParamDlg(doc.Params(), nullptr, &doc.Frame())))
        return false;
    doc.SaveParameterFiles();
    LogRollSettings(doc);
    OfferStorageForAutoRoll(doc);
    return true;
}

void AddGeometryCommands(CommandTable& table)
{
    const auto isLand = [](CLogDoc& doc) { return !doc.Params().IsMarine(); };
    table
        .Add(CommandId::GroupShotLocations,
             [](CLogDoc& doc) {
                 if (doc.Params().m_bCrosswellSurvey)
                     EditCrosswellGeometry(doc, true);
                 else
                     EditGeometry(doc, true);
             })
        .Guard("CANNOT CONFIGURE GEOMETRY WHILE ACQUIRING OR BUSY");
    table
        .Add(CommandId::ShotLocation,
             [](CLogDoc& doc) {
                 if (doc.Params().m_bCrosswellSurvey)
                     EditCrosswellGeometry(doc, true);
                 else
                     EditGeometry(doc, false);
             })
        .Guard("CANNOT CONFIGURE SHOT LOCATION WHILE ACQUIRING OR BUSY")
        .EnabledWhen(isLand);
    table.Add(CommandId::RollRightUp, [](CLogDoc& doc) { Roll(doc, RollDirection::RightOrUp, RollCause::Operator); })
        .Guard("CANNOT ROLL CHANNEL WHILE ACQUIRING OR BUSY");
    table.Add(CommandId::RollLeftDown, [](CLogDoc& doc) { Roll(doc, RollDirection::LeftOrDown, RollCause::Operator); })
        .Guard("CANNOT ROLL CHANNEL WHILE ACQUIRING OR BUSY");
    // Posted after each record that was saved automatically.
    table.Add(CommandId::AutoRoll, RollAfterAutoSave).TalksToBoards();
    table.Add(CommandId::RollParameters, [](CLogDoc& doc) { EditRollParameters(doc); })
        .Guard("CANNOT SET AUTO ROLL CHANNEL WHILE ACQUIRING OR BUSY");
    table.Add(CommandId::VelocityAnalysis, RunVelocityAnalysis);
}

void RollAfterAutoSave(CLogDoc& doc)
{
    switch (doc.Params().m_iChannelAutoRollOnAutoSave) {
    case AutoRoll::RightOrUp: Roll(doc, RollDirection::RightOrUp, RollCause::SavedShot); break;
    case AutoRoll::LeftOrDown: Roll(doc, RollDirection::LeftOrDown, RollCause::SavedShot); break;
    case AutoRoll::Off: break;
    }
}
