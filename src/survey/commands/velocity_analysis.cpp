#include "survey/commands/velocity_analysis.h"

#include "core/operator/messages.h"
#include "geometry/velocity/velocity_analysis_dlg.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "survey/services.h"

void RunVelocityAnalysis(CLogDoc& doc)
{
    DataElementPool& pool = doc.GetServices().pool;
    const int last = doc.Boards() ? doc.Boards()->LastShotElement() : -1;
    RecordHold shot = pool.Hold(last, InUse::kVelocityAnalysis);
    // An element that nobody held any more may have been taken for the next shot since: it is no longer the last.
    const bool taken = shot && (shot->GetInUseFlags() & InUse::kNewShot) != 0;
    if (!shot || taken || shot->IsEmpty() || shot->m_nChannels <= 0 || shot->m_nSamples <= 0) {
        PostMessageBox("No data to perform Velocity Analysis");
        return;
    }
    RecordHold gather = pool.AllocateDataElement(InUse::kVelocityAnalysis);
    if (!gather) {
        PostLogLine("*** CANNOT FIND EMPTY DATA ELEMENT FOR STACKED NMO DATA\n");
        return;
    }
    CVelocityAnalysisDlg dialog(
        doc.Params(), std::move(shot), std::move(gather), [&doc] { doc.SaveParameterFiles(); }, &doc.Frame());
    dialog.DoModal();
}
