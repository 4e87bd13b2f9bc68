#include "diagnostics/problem_report/mail_diagnostic_dlg.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/params/params.h"
#include "survey/commands/topics.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "survey/services.h"
#include "survey/survey_files.h"
#include "widgets/message_dialog.h"

namespace {

void RunDiagnosticReport(CLogDoc& doc)
{
    if (ShowMessage(&doc.Frame(),
                    "Before creating the Diagnostic Report, please make sure that QV is configured exactly as it was "
                    "when the problem occurred.\nThe important parameters are in the Geom, Acquisition, File, Display "
                    "and System menus.\n\nIf you are unable to configure it exactly as it was, please get it as close "
                    "as you can and let us know the parameters you are unsure of.\n\n\nAre all of the parameters "
                    "configured appropriately?",
                    {BoxButtons::YesNo, BoxIcon::Question}) != BoxAnswer::Yes)
        return;
    const Services& services = doc.GetServices();
    CParams& params = doc.Params();
    ProblemSources sources{
        .params = &params,
        .config = &services.config,
        .driver = &services.driver,
        .boardsFound = !services.run.noBoards && services.config.GetTotalChannels() > 0,
        .surveyLogPath = params.m_LogFileName,
        .surveyParameterPath = doc.GetPathName().empty() ? std::string() : ParameterPathOfLog(doc.GetPathName()),
    };
    CMailDiagnosticDlg(std::move(sources), &doc.Frame()).DoModal();
}

} // namespace

void AddReportCommands(CommandTable& table)
{
    table.Add(CommandId::DiagnosticReport, RunDiagnosticReport).TalksToBoards();
}
