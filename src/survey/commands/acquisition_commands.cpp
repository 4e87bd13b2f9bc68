#include "survey/commands/acquisition_commands.h"

#include "core/operator/messages.h"
#include "dialogs/acquisition/acq_correlation_dlg.h"
#include "dialogs/acquisition/acq_filter_dlg.h"
#include "dialogs/acquisition/acq_stack_dlg.h"
#include "dialogs/acquisition/acq_timing_dlg.h"
#include "dialogs/acquisition/advanced_options_dialog.h"
#include "dialogs/acquisition/calibrate_dlg.h"
#include "dialogs/acquisition/display_minisosie_dlg.h"
#include "dialogs/survey/survey_dialogs.h"
#include "display/display_windows.h"
#include "display/shot/shot_disp_ops.h"
#include "geometry/setup/geophone_interval_dlg.h"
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

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// What the boards must start again from when it changes.
struct Timing {
    int acquisition;
    int record;
    int delay;
    int rate;
    int pilot;

    static Timing Of(const CParams& p)
    {
        return {p.m_nAcqLen, p.m_nRecordLen, p.m_nDelay, p.m_nSRateNdx, p.m_nPilotLen};
    }
    bool operator==(const Timing&) const = default;
};

struct Correlation {
    Timing timing;
    int pilot;
    CorrelationType type;
    CSpike spike;

    static Correlation Of(const CParams& p)
    {
        return {Timing::Of(p), p.m_PilotChanl, p.m_iAcqCorrelationType, p.m_SpikeC};
    }
    bool operator==(const Correlation&) const = default;
};

} // namespace

bool EditAcqTiming(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    CParams& p = doc.Params();
    const Timing before = Timing::Of(p);
    if (!ConfirmMemoryClear(doc) || !Accepted(CPQAcqTimingDlg(p, doc.Config(), &doc.Frame())))
        return false;
    Send(doc, {&BoardCommands::SetAcqs});
    if (Timing::Of(p) != before) {
        Send(doc, {&BoardCommands::ClearAcqMemory});
        p.m_bDoSegYReelHeader = true;
    }
    LogSampling(doc);
    doc.SaveParameterFiles();
    ClearCurrentDataElement(doc);
    return true;
}

bool EditAcqFilters(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc) || !Accepted(CAcqFilterDlg(doc.Params(), doc.Config(), &doc.Frame())))
        return false;
    Send(doc, {&BoardCommands::SetAcqs});
    LogFilters(doc);
    doc.SaveParameterFiles();
    return true;
}

bool SetNoiseSuppressionOffset(CLogDoc& doc, float percent)
{
    const DisarmedScope disarmed(doc);
    CNoiseSuppressionFilter& filter = doc.Params().m_NoiseSuppressionFilter;
    filter.SetThresholdUserOffsetInPercent(percent);
    Send(doc, {&BoardCommands::SetNoiseSuppression});
    doc.LogLine("%s", filter.GetDescription().substr(0, 300));
    doc.SaveParameterFiles();
    return true;
}

bool EditCorrelation(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    CParams& p = doc.Params();
    const Correlation before = Correlation::Of(p);
    if (!ConfirmMemoryClear(doc) || !Accepted(CAcqCorrelationDlg(p, doc.Config(), {}, &doc.Frame())))
        return false;
    if (Correlation::Of(p) != before)
        p.m_bDoSegYReelHeader = true;
    Send(doc, {&BoardCommands::SetAcqs, &BoardCommands::SetActiveChanls, &BoardCommands::SetNoiseSuppression,
               &BoardCommands::ClearAcqMemory});
    ClearCurrentDataElement(doc);
    LogCorrelation(doc);
    doc.SaveParameterFiles();
    return true;
}

bool EditDisplayCorrelation(CLogDoc& doc)
{
    CParams& p = doc.Params();
    if (p.IsMarine())
        return false;
    DisplayWindows* displays = doc.GetServices().displays;
    if (QMdiSubWindow* shot = displays ? displays->Frame(WindowKind::Shot) : nullptr) {
        shot->showNormal();
        doc.Frame().Area().setActiveSubWindow(shot);
    }
    // A correlated record cannot be correlated again for the display: only one read from a file is spared the question.
    const bool goToAcquisition =
        (p.m_iAcqCorrelationType != CorrelationType::None && !IsReadFromFile(GetCurrentDataState(doc)) &&
         ShowMessage(&doc.Frame(),
                     "Acquisition correlation is enable.\nYou should first disable it and collect uncorrelated "
                     "data.\nDo you want to disable it now?",
                     {BoxButtons::YesNo, BoxIcon::Warning}) == BoxAnswer::Yes) ||
        (p.m_PilotChanl <= 0 &&
         ShowMessage(&doc.Frame(),
                     "No pilot channel has been defined\nYou should first set pilot channel from the acquisition "
                     "correlation menu.\nDo you want to assign pilot now?",
                     BoxButtons::YesNo) == BoxAnswer::Yes);
    if (goToAcquisition) {
        doc.Frame().RunCommand(CommandId::AcqCorrelation);
        return false;
    }
    const auto refresh = [displays] {
        if (displays)
            displays->UpdateShotDisp();
    };
    CDisplayMinisosieDlg dialog(
        p, doc.Config(), [&doc] { return GetCurrentRecord(doc); }, refresh, &doc.Frame());
    const bool accepted = dialog.DoModal();
    if (accepted)
        refresh();
    doc.SaveParameterFiles();
    if (displays)
        displays->Post(WindowKind::Shot, DisplayCmd::Redraw{});
    return accepted;
}

bool EditStackOptions(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc))
        return false;
    CAcqStackDlg dialog(doc.Params(), &doc.Frame());
    if (!dialog.DoModal())
        return false;
    // Replace mode keeps no frozen data: the operator has agreed to lose it.
    if (dialog.MayDestroyFrozenChannels()) {
        doc.Params().UnfreezeAllChannels();
        Send(doc, {&BoardCommands::SetFreezeChanls, &BoardCommands::ClearAcqMemory});
        ForgetStack(doc);
        LogSpread(doc);
    }
    Send(doc, {&BoardCommands::SetAcqs});
    LogStackMode(doc);
    doc.SaveParameterFiles();
    return true;
}

bool ToggleStackPolarity(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    CParams& p = doc.Params();
    p.m_bStackPolarityPositive = !p.m_bStackPolarityPositive;
    Send(doc, {&BoardCommands::SetAcqs});
    if (p.m_nClateMode == StackMode::StackOnly)
        doc.LogLine(p.m_bStackPolarityPositive ? "Stack Polarity Positive" : "Stack Polarity Negative");
    doc.SaveParameterFiles();
    return true;
}

bool EditSurveyMode(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc) || !Accepted(CSurveyModeDlg(doc.Params().m_SurveyMode, &doc.Frame())))
        return false;
    doc.SaveParameterFiles();
    LogSurveyMode(doc);
    // First breaks are picked on true amplitudes.
    const CParams& p = doc.Params();
    DisplayWindows* displays = doc.GetServices().displays;
    if (p.m_SurveyMode == SurveyMode::Refraction && (p.m_bAgcOn || p.m_bNormalizeOn) && displays) {
        ResetShotDispToFixedGain(*displays);
        doc.LogLine("SHOT DISPLAY GAIN STYLE HAS BEEN CHANGED TO FIXED GAIN");
    }
    return true;
}

bool EditGeophoneInterval(CLogDoc& doc)
{
    // A record read from a file has its own geometry, which concerns neither the boards nor the parameters.
    if (CSeisData* record = GetCurrentSeg2FileRecord(doc)) {
        if (!Accepted(CGeophoneIntervalDlg(doc.Params(), doc.Config(), record, &doc.Frame())))
            return false;
        doc.LogLine("Geophone Interval %.2f %s", record->m_fBaseInterval, record->m_bMetric ? "Meters" : "Feet");
        doc.SaveParameterFiles();
        return true;
    }
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc) || !Accepted(CGeophoneIntervalDlg(doc.Params(), doc.Config(), nullptr, &doc.Frame())))
        return false;
    LogGeophoneInterval(doc);
    doc.SaveParameterFiles();
    return true;
}

bool EditCalibrationMode(CLogDoc& doc)
{
    CParams& p = doc.Params();
    const CalibrationMode before = p.m_iCalibrationMode;
    if (!Accepted(CCalibrateDlg(p, &doc.Frame())))
        return false;
    if (p.m_iCalibrationMode != before)
        Send(doc, {&BoardCommands::SetCalibrationMode});
    doc.SaveParameterFiles();
    LogCalibration(doc);
    return true;
}

bool EditAdvancedOptions(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    if (!ConfirmMemoryClear(doc) || !Accepted(CAdvancedOptionsDialog(doc.Params(), &doc.Frame())))
        return false;
    Send(doc, {&BoardCommands::SetAcqs, &BoardCommands::ClearAcqMemory});
    ClearCurrentDataElement(doc);
    LogAcquisitionOptions(doc);
    doc.SaveParameterFiles();
    return true;
}

bool SetMasterTriggerUnit(CLogDoc& doc, int line, int unit)
{
    const DisarmedScope disarmed(doc);
    CParams& p = doc.Params();
    p.m_iMasterTriggerQuarvelLine = line + 1;
    p.m_iMasterTriggerBrenloId = unit + 1;
    Send(doc, {&BoardCommands::SetMasterTrigger});
    doc.SaveParameterFiles();
    LogTriggerSettings(doc);
    return true;
}

void AddAcquisitionCommands(CommandTable& table)
{
    const auto command = [&table](CommandId id, bool (*run)(CLogDoc&)) -> CommandTable::Command& {
        return table.Add(id, [run](CLogDoc& doc) { run(doc); });
    };
    command(CommandId::AcqTiming, EditAcqTiming)
        .Guard("CANNOT CHANGE ACQUISITION TIMING PARAMETERS WHILE ACQUIRING OR BUSY");
    command(CommandId::AcqFilters, EditAcqFilters)
        .Guard("CANNOT CHANGE ACQUISITION FILTER PARAMETERS WHILE ACQUIRING OR BUSY");
    command(CommandId::AcqCorrelation, EditCorrelation)
        .RefusedWhen([](CLogDoc& doc) { return doc.Params().m_CorrelationB.m_bCorrelationOn; },
                     "AUTO QC CORRELATION IS ON. YOU MUST FIRST TURN OFF THIS OPTION IN ORDER TO DO CORRELATION")
        .Guard("CANNOT CHANGE ACQUISITION CORRELATION PARAMETERS WHILE ACQUIRING OR BUSY");
    command(CommandId::DisplayCorrelation, EditDisplayCorrelation);
    command(CommandId::StackOptions, EditStackOptions)
        .Guard("CANNOT CHANGE ACQUISITION STACK PARAMETERS WHILE ACQUIRING OR BUSY");
    table
        .Add(CommandId::StackPolarity,
             [](CLogDoc& doc) {
                 if (doc.Params().m_nClateMode == StackMode::StackOnly)
                     ToggleStackPolarity(doc);
                 else
                     ShowMessage(&doc.Frame(), "STACK POLARITY ONLY APPLY FOR AUTO STACK MODE");
             })
        .Guard("CANNOT CHANGE STACK POLARITY WHILE ACQUIRING OR BUSY");
    command(CommandId::SurveyMode, EditSurveyMode).TalksToBoards();
    command(CommandId::GeophoneInterval, EditGeophoneInterval).TalksToBoards();
    command(CommandId::CalibrationMode, EditCalibrationMode).Guard("CANNOT RUN CALIBRATION WHILE ACQUIRING OR BUSY");
    command(CommandId::AdvancedAcqOptions, EditAdvancedOptions)
        .Guard("CANNOT CHANGE ADVANCED ACQUISITION PARAMETERS WHILE ACQUIRING OR BUSY");
}
