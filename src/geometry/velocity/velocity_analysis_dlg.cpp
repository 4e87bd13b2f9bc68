#include "geometry/velocity/velocity_analysis_dlg.h"

#include "core/operator/messages.h"
#include "geometry/velocity/top_mute_function_dlg.h"
#include "geometry/velocity/velocity_plot.h"
#include "model/params/params.h"
#include "widgets/message_dialog.h"

#include <algorithm>

namespace {

constexpr int kGainStepDb = 3;
constexpr std::string_view kIncrementFitted =
    "Velocity increment has been set to fit allowed maximum number of velocity traces";

} // namespace

CVelocityAnalysisDlg::CVelocityAnalysisDlg(CParams& params, RecordHold shot, RecordHold gather,
                                           std::function<void()> stored, QWidget* parent)
    : CZovDialog("Velocity Analysis", parent), m_params(params), m_shot(std::move(shot)), m_gather(std::move(gather)),
      m_stored(std::move(stored))
{
    // The stored velocities come from a parameter file: they are brought into the dialog's limits before use.
    m_range = VelocityRange::Bounded({params.m_fStartVelocity, params.m_fEndVelocity, params.m_fVelocityIncrement});
    {
        const auto lock = m_shot->Lock();
        const auto recordStart = static_cast<float>(m_shot->m_nDelayMs / 1e3);
        const auto recordEnd =
            static_cast<float>(recordStart + m_shot->m_nSamples * m_shot->GetSampleIntervalNs() / 1e9);
        m_fStartTime = std::max(recordStart, params.m_fVelocityTimeMin);
        m_fEndTime = std::min(params.m_fVelocityTimeMax, recordEnd);
        // A window stored for a longer record may miss this one: then it shows the whole record.
        if (!(m_fStartTime < m_fEndTime)) {
            m_fStartTime = recordStart;
            m_fEndTime = recordEnd;
        }
    }

    Form& form = Body();
    Form& top = form.Row();
    Form& velocities = top.Column();
    m_startVelocity = &velocities.Number("startVelocity", "Start Velocity", m_range.start)
                           .Range(VelocityRange::kLowest, VelocityRange::kHighest)
                           .Unit("m/sec");
    m_endVelocity = &velocities.Number("endVelocity", "End Velocity", m_range.end)
                         .Range(VelocityRange::kLowest, VelocityRange::kHighest)
                         .Unit("m/sec");
    m_increment = &velocities.Number("velocityIncrement", "Velocity Increment", m_range.increment)
                       .Range(VelocityRange::kSmallestIncrement, VelocityRange::kHighest)
                       .Format("%.2f")
                       .Unit("m/sec");
    Form& times = top.Column();
    m_startTime = &times.Number("startTime", "Start Time", m_fStartTime).Unit("sec");
    m_endTime = &times.Number("endTime", "End Time", m_fEndTime).Unit("sec");
    Form& actions = top.Column();
    actions.Button("gainUp", "Change Gain &Up", [this] { m_plot->ChangeGain(kGainStepDb); });
    actions.Button("gainDown", "Change Gain &Down", [this] { m_plot->ChangeGain(-kGainStepDb); });
    Form& edits = top.Column();
    edits.Button("editTopMute", "Edit Top Mute", [this] { EditTopMute(); });
    edits.Button("editVelocityTable", "Edit Velocity Table", [this] { m_plot->EditTable(); });

    m_plot = new CVelocityPlot;
    form.Add("velocityPlot", m_plot);

    AddButton("apply", "&Apply", [this] { ApplyAndRefresh(); });
    OnCheck([this] {
        return m_endVelocity->Value() >= m_startVelocity->Value() + 1 ||
               m_endVelocity->Refuse("End Velocity should be at least 1 m/s more than Start Velocity");
    });
    OnCheck([this] {
        return m_startTime->Value() < m_endTime->Value() ||
               m_endTime->Refuse("End time should be greater than Start Time");
    });
    OnStore([this] { StoreFunctions(); });
}

CVelocityAnalysisDlg::~CVelocityAnalysisDlg() = default;

void CVelocityAnalysisDlg::OnInitDialog()
{
    if (m_range.FitTraceCount()) {
        ShowMessage(this, std::string(kIncrementFitted));
        m_increment->Set(m_range.increment);
        m_params.m_fVelocityIncrement = m_range.increment;
    }
    // The copy has told the operator why it failed; the dialog closes once it is up.
    if (!ShowGather())
        QMetaObject::invokeMethod(this, &CVelocityAnalysisDlg::reject, Qt::QueuedConnection);
}

bool CVelocityAnalysisDlg::ShowGather()
{
    if (!CopyShotIntoGather())
        return false;
    CVelocityPlot::Sources sources;
    sources.shot = m_shot.Get();
    sources.gather = m_gather.Get();
    sources.range = [this] { return m_range; };
    sources.moveout = [this] { return m_params.GetNmoSettings(); };
    sources.settings = {.startTime = m_fStartTime,
                        .endTime = m_fEndTime,
                        .startVelocity = m_range.start,
                        .velocityIncrement = m_range.increment,
                        .agcWindow = m_params.m_nAgcWndSz,
                        .traceOverlap = m_params.m_nTraceOverlap,
                        .configuredChannels = m_shot->m_nChannels};
    m_plot->SetPlotSources(sources);
    return true;
}

bool CVelocityAnalysisDlg::CopyShotIntoGather()
{
    if (!m_gather->CopyAllChannelsFrom(*m_shot, m_range.TraceCount()))
        return false;
    m_gather->SetDataChanged(true);
    return true;
}

void CVelocityAnalysisDlg::StoreFunctions()
{
    VelocityRange range{m_startVelocity->Value(), m_endVelocity->Value(), m_increment->Value()};
    if (range.FitTraceCount()) {
        ShowMessage(this, std::string(kIncrementFitted));
        m_increment->Set(range.increment);
    }
    m_range = range;
    m_fStartTime = m_startTime->Value();
    m_fEndTime = m_endTime->Value();

    VelocityFunction velocities;
    TopMuteFunction mute;
    {
        const auto lock = m_gather->Lock();
        velocities = m_gather->m_VelocityFunction;
        mute = m_gather->m_TopMuteFunction;
    }
    {
        const auto lock = m_shot->Lock();
        m_shot->m_VelocityFunction = velocities;
        m_shot->InterpolateVelocityFunction();
        m_shot->m_TopMuteFunction = mute;
    }
    m_params.m_fStartVelocity = range.start;
    m_params.m_fEndVelocity = range.end;
    m_params.m_fVelocityIncrement = range.increment;
    m_params.m_fVelocityTimeMin = m_fStartTime;
    m_params.m_fVelocityTimeMax = m_fEndTime;
    m_params.m_VelocityFunction = velocities;
    m_params.m_TopMuteFunction = mute;
    if (m_stored)
        m_stored();
}

void CVelocityAnalysisDlg::ApplyAndRefresh()
{
    if (Apply())
        ShowGather();
}

void CVelocityAnalysisDlg::EditTopMute()
{
    TopMuteFunction mute;
    {
        const auto lock = m_gather->Lock();
        mute = m_gather->m_TopMuteFunction;
    }
    int taper = m_params.m_iVelocityExtraA;
    int stretch = m_params.m_iVelocityExtraB;
    if (!CTopMuteFunctionDlg(mute, taper, stretch, this).DoModal())
        return;
    {
        const auto lock = m_gather->Lock();
        m_gather->m_TopMuteFunction = mute;
    }
    m_params.m_iVelocityExtraA = taper;
    m_params.m_iVelocityExtraB = stretch;
    // The moveout of the stacks takes the taper and the stretch mute.
    m_plot->Refresh(true, true);
}

void CVelocityAnalysisDlg::OnOK()
{
    if (!Apply())
        return;
    m_shot.Release();
    m_gather.Release();
    done(Accepted);
}

void CVelocityAnalysisDlg::OnCancel()
{
    m_shot.Release();
    m_gather.Release();
    done(Rejected);
}
