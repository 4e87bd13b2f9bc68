#include "survey/commands/survey_commands.h"

#include "core/files/file_helpers.h"
#include "dialogs/survey/survey_dialogs.h"
#include "display/display_windows.h"
#include "model/params/params.h"
#include "storage/media/tape_drive_set.h"
#include "survey/commands/acquisition_commands.h"
#include "survey/commands/geometry_commands.h"
#include "survey/commands/geometry_log.h"
#include "survey/commands/setting_sequence.h"
#include "survey/commands/topics.h"
#include "survey/dialogs/new_log_dialog.h"
#include "survey/frame/main_frame.h"
#include "survey/log/setup_writers.h"
#include "survey/log_doc.h"
#include "survey/survey_files.h"
#include "widgets/message_dialog.h"

#include <algorithm>
#include <fmt/printf.h>
#include <optional>

namespace {

// How the log of the new line is to be opened; nothing when the operator keeps what there is. `keep` names that.
std::optional<SurveyLog::Mode> AskHowToOpen(CLogDoc& doc, const std::string& path, const char* keep = "Keep")
{
    if (!FileExists(path))
        return SurveyLog::Mode::Overwrite;
    const std::string question = fmt::sprintf("%s already exists.\nOverwrite existing file (Click Yes) or Append "
                                              "(Click No) \nor %s (Click Cancel)",
                                              path, keep);
    switch (ShowMessage(&doc.Frame(), question, {BoxButtons::YesNoCancel, BoxIcon::Warning})) {
    case BoxAnswer::Yes: return SurveyLog::Mode::Overwrite;
    case BoxAnswer::No: return SurveyLog::Mode::Append;
    default: return std::nullopt;
    }
}

bool OpenLogFile(CLogDoc& doc, const std::string& path, SurveyLog::Mode mode)
{
    if (doc.UseLogFile(path, mode))
        return true;
    ShowMessage(&doc.Frame(),
                mode == SurveyLog::Mode::Append ? "Unable to append Log File" : "Unable to open new Log File",
                BoxIcon::Warning);
    return false;
}

// Each gather window in use that prints continuously prints what it still holds, so that the line's last page comes
// out before the next line begins. The command waits for each print.
void FinishContinuousPrints(CLogDoc& doc)
{
    DisplayWindows* displays = doc.GetServices().displays;
    if (!displays)
        return;
    const CParams& p = doc.Params();
    for (int i = 0; i < std::min(p.m_nGatherWindow, kMaxGatherWindows); ++i) {
        const int gather = p.m_GatherWindowNdx[static_cast<std::size_t>(i)];
        if (gather < 0 || gather >= kMaxGatherWindows ||
            !p.m_bGatherPrintContinuously[static_cast<std::size_t>(gather)])
            continue;
        displays->Send(static_cast<WindowKind>(static_cast<int>(WindowKind::Gather1) + gather),
                       DisplayCmd::PrintRemaining{});
    }
}

// A new survey is usually recorded on a new tape; the one that holds the last survey's records may come out first.
void OfferToEjectTape(CLogDoc& doc)
{
    TapeDriveSet* tapes = doc.GetServices().tapes;
    if (!doc.Params().m_bSaveToTape || !tapes || !tapes->HasSelection() || tapes->GetTapeFormat() == TapeFormat::New)
        return;
    if (ShowMessage(&doc.Frame(), "Eject tape now?", {BoxButtons::YesNo, BoxIcon::Question}) == BoxAnswer::Yes)
        tapes->EjectTapes(false);
}

} // namespace

bool NewSurvey(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    CParams& p = doc.Params();
    OfferToEjectTape(doc);
    NewSurveyEntries entries;
    entries.lineNumber = 0;
    entries.tapeLabel = p.m_nTapeLabel;
    entries.land = !p.IsMarine();
    // The file is looked at below, where the operator may also append to it.
    if (!Accepted(CNewLogDialog(entries, {.checkFile = false, .showSurveyType = true}, &doc.Frame())))
        return true;

    const std::string path = SurveyLogPath(entries.name, entries.lineNumber);
    const std::optional<SurveyLog::Mode> mode = AskHowToOpen(doc, path);
    if (!mode)
        return true;
    // The line that ends is summed up in its own log.
    EndOfLine(doc);
    // The new file is opened before anything else is changed, so that a failure leaves the running survey as it was.
    if (!OpenLogFile(doc, path, *mode))
        return false;

    const SurveyType typeBefore = p.m_SurveyType;
    p.m_SurveyType = entries.land ? SurveyType::Land : SurveyType::Marine;
    p.m_iLineNumber = entries.lineNumber;
    p.m_nTapeLabel = entries.tapeLabel;
    doc.LogTimeStamp();
    doc.LogLine(p.m_bCrosswellSurvey ? "Beginning New Survey - Initial Fan %d, Initial Tape Number is %d"
                                     : "Beginning New Survey - Initial Line %d, Initial Tape Number is %d",
                entries.lineNumber, entries.tapeLabel);
    doc.Log().ResetLineSummary();
    p.m_bDoSegYReelHeader = true;
    if (p.m_bCrosswellSurvey) {
        if (!EditCrosswellGeometry(doc, true))
            return false;
        p.ResetSegYCounters();
    }
    doc.SaveParameterFiles();

    if (p.m_SurveyType != typeBefore) {
        ShowMessage(&doc.Frame(), "Controller Software will restart because current survey type was changed.",
                    BoxIcon::Warning);
        doc.Frame().RequestRestart(true);
    }
    return true;
}

bool EndOfLine(CLogDoc& doc)
{
    if (doc.Log().Summary().records == 0)
        return true;
    const DisarmedScope disarmed(doc);
    LogLineSummary(doc);
    FinishContinuousPrints(doc);
    return true;
}

bool NewLineLog(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    CParams& p = doc.Params();
    const bool fan = p.m_bCrosswellSurvey;
    int lineNumber = p.m_iLineNumber + 1;
    int fileNumber = p.m_nNextFileNum;
    if (!Accepted(CNewLineNumDlg(lineNumber, fileNumber, fan, &doc.Frame())))
        return false;
    const std::string path = LogPathForLine(doc.GetPathName(), lineNumber);
    const std::optional<SurveyLog::Mode> mode =
        AskHowToOpen(doc, path, fan ? "Keep Old Fan Number" : "Keep Old Line Number");
    if (!mode)
        return false;
    // The summary ends the old line's own log, and only once the operator has chosen to leave the line.
    LogLineSummary(doc);
    if (!OpenLogFile(doc, path, *mode))
        return false;
    doc.LogLine(fan ? "Beginning New Fan - Fan %d, Starting File Number is %d"
                    : "Beginning New Line - Line %d, Starting File Number is %d",
                lineNumber, fileNumber);
    doc.Log().ResetLineSummary();
    p.m_iLineNumber = lineNumber;
    p.m_nNextFileNum = fileNumber;
    if (fan) {
        p.m_fSourceDepth = p.m_fInitSourceDepth;
        EditCrosswellGeometry(doc, true);
        p.ResetSegYCounters();
    }
    // The gather and trigger windows show the line.
    if (DisplayWindows* displays = doc.GetServices().displays)
        for (const WindowKind kind :
             {WindowKind::Gather1, WindowKind::Gather2, WindowKind::Gather3, WindowKind::Trigger})
            displays->Post(kind, DisplayCmd::NewLine{});
    doc.SaveParameterFiles();
    return true;
}

bool SetUpCrosswellGeometry(CLogDoc& doc)
{
    return !doc.Params().m_bCrosswellSurvey || EditCrosswellGeometry(doc, true);
}

bool SetUpMarineGeometry(CLogDoc& doc)
{
    return !doc.Params().IsMarine() || EditMarineGeometry(doc);
}

bool SetUpGeophoneInterval(CLogDoc& doc)
{
    return doc.Params().IsMarine() || EditGeophoneInterval(doc);
}

bool SetUpSpread(CLogDoc& doc)
{
    CParams& p = doc.Params();
    if (p.IsMarine() || p.GetGainStyle() == GainStyle::Individual)
        return true;
    p.BuildDeadChannelList();
    p.ComputeChannelGains(doc.Config());
    Send(doc, {&BoardCommands::SetActiveChanls, &BoardCommands::SetFreezeChanls, &BoardCommands::SetPreampGains,
               &BoardCommands::SetNoiseSuppression});
    LogSpread(doc);
    return true;
}

namespace {

// A survey of the other type starts with the parameters anew, after a restart.
void AskForNewSurveyType(CLogDoc& doc)
{
    const char* question =
        doc.Params().IsMarine()
            ? "Controller Software needs to restart to change the current survey type from Marine to Land.\n\nIf "
              "you want to perform a new Marine survey please select New Survey from the Menu instead.\n\nRestart "
              "controller now?"
            : "Controller Software needs to restart to change the current survey type from Land to Marine.\n\nIf "
              "you still want to perform a new Land survey please select New Survey from the Menu instead.\n\nRestart "
              "controller now?";
    if (ShowMessage(&doc.Frame(), question, {BoxButtons::YesNo, BoxIcon::Warning, BoxDefault::Second}) ==
        BoxAnswer::Yes)
        doc.Frame().RequestRestart(true);
}

} // namespace

void AddSurveyCommands(CommandTable& table)
{
    table.Add(CommandId::NewSurvey, [](CLogDoc& doc) { NewSurvey(doc); }).TalksToBoards();
    table.Add(CommandId::NewSurveyType, AskForNewSurveyType);
    table.Add(CommandId::NewLineNumber, [](CLogDoc& doc) { NewLineLog(doc); }).TalksToBoards();
    table.Add(CommandId::EndOfLine, [](CLogDoc& doc) { EndOfLine(doc); }).TalksToBoards();
    table.Add(CommandId::SetDateTimeUnits, [](CLogDoc& doc) {
        if (Accepted(CSetDateTimeUnitsDlg(&doc.Frame())))
            doc.SaveParameterFiles();
    });
}
