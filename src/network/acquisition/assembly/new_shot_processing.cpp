#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "network/acquisition/assembly/shot_assembly.h"

namespace {

// The quality check of the last shot: its own spiking and correlation settings, on the record itself.
void ApplySpikingAndCorrelation(CSeisData& record, const CParams& params)
{
    if (record.GetDataState() == DataState::MemoryClear || !params.m_CorrelationB.m_bCorrelationOn)
        return;
    if (params.m_SpikeB.m_bSpikeOn) {
        const ProcessResult spiked = record.Spike(params.m_SpikeB);
        if (spiked == ProcessResult::Refused) {
            PostSingleMessageBox("Data Spiking Not Done Because Data Has Already Been Spiked", BoxIcon::Error);
        } else if (spiked == ProcessResult::Invalid) {
            PostLogLine("*** Invalid Spiking Parameters\n");
            PostFrameCommand(CommandId::QcCorrelate);
            PostSingleMessageBox("Data Spiking Failed Because Some Spiking Parameters Are Invalid (ie: invalid "
                                 "channels, etc..)",
                                 BoxIcon::Error);
            return;
        }
    }
    const ProcessResult correlated = record.Correlate(params.m_CorrelationB);
    if (correlated == ProcessResult::Done) {
        record.ComputePilotQuality(params.m_CorrelationB);
    } else if (correlated == ProcessResult::Refused) {
        PostSingleMessageBox("Data Correlation Not Done Because Data Has Already Been Correlated", BoxIcon::Error);
    } else if (correlated == ProcessResult::Invalid) {
        PostLogLine("*** Invalid QC Correlation Parameters\n");
        PostFrameCommand(CommandId::QcCorrelate);
        PostSingleMessageBox("Data Correlation Failed Because Some Parameters Are Invalid (ie: invalid pilot "
                             "channel,sweep length, etc..)",
                             BoxIcon::Error);
    }
}

} // namespace

void ProcessNewShot(CSeisData& record, const CParams& params)
{
    if (params.m_CmdScript1.GetUserValue() != 0) {
        CCmdScript script = params.m_CmdScript1;
        record.ApplyScript(script);
    } else {
        ApplySpikingAndCorrelation(record, params);
    }
    record.ApplyPilotSymmetry(record.m_Correlation, record.m_Spike);
}
