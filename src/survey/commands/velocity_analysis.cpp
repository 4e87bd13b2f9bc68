#include "survey/commands/velocity_analysis.h"

#include "core/messages.h"
#include "geometry/velocity/velocity_analysis_dlg.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "survey/services.h"

void RunVelocityAnalysis(CLogDoc& doc)
{
    DataElementPool& pool = doc.GetServices().pool;
    const int last = doc.Boards() ? doc.Boards()->LastShotElement() : -1;
    RecordHold shot = pool.Hold(last, InUse::kVelocityAnalysis);
    if (!shot || shot->IsEmpty() || shot->m_nChannels <= 0 || shot->m_nSamples <= 0) {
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
