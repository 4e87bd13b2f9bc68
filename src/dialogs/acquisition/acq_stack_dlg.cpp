#include "dialogs/acquisition/acq_stack_dlg.h"

#include "model/params/params.h"
#include "widgets/message_dialog.h"

#include <QAbstractButton>

namespace {

constexpr int kLargestStackLimit = 32767;

bool IsCorrelating(StackMode mode)
{
    return mode == StackMode::BeforeCorrelation || mode == StackMode::AfterCorrelation;
}

bool StacksSeveral(StackMode mode)
{
    return mode == StackMode::AfterCorrelation || mode == StackMode::StackOnly;
}

} // namespace

std::string CAcqStackDlg::Description(StackMode mode, bool autoSave, bool intermediateStacks)
{
    switch (mode) {
    case StackMode::BeforeCorrelation:
        return autoSave ? "Stack Every Shot.\nCorrelate, Send, Save Data And Clear Memory Only On Stack Limit"
                        : "Stack Every Shot.\nCorrelate, Send Data And Clear Memory Only On Stack Limit";
    case StackMode::AfterCorrelation:
        if (!autoSave)
            return "Correlate And Stack Every Shot.\nSend Data Every Shot";
        return intermediateStacks
                   ? "Correlate, Stack Every Shot And Display Intermediate Stacks.\nSend, Save Data And "
                     "Clear Memory Only On Stack Limit"
                   : "Correlate And Stack Every Shot.\nSend, Save Data And Clear Memory Only On Stack Limit";
    case StackMode::StackOnly:
        if (!autoSave)
            return "Stack Every Shot.\nSend Data Every Shot ";
        return intermediateStacks ? "Stack Every Shot And Display Intermediate Stacks.\nSend, Save Data And Clear "
                                    "Memory Only On Stack "
                                    "Limit"
                                  : "Stack Every Shot.\nSend, Save Data And Clear Memory Only On Stack Limit";
    case StackMode::Replace:
        return autoSave ? "Send, Save Data And Clear Memory For Every Shot" : "Send And Clear Memory For Every Shot";
    }
    return {};
}

CAcqStackDlg::CAcqStackDlg(CParams& params, QWidget* parent)
    : CZovDialog("Acquisition Stack Parameters", parent), m_params(params), m_autoSave(params.m_bAutoSave),
      m_channelsFrozen(params.IsAnyChannelFrozen())
{
    StackMode mode = params.m_nClateMode;
    if (IsRandomSource() && mode == StackMode::BeforeCorrelation)
        mode = StackMode::AfterCorrelation;

    Form& form = Body();
    form.Label("autoSave", m_autoSave ? "Auto Save is ON" : "Auto Save is OFF").Centered();
    Form& columns = form.Row();
    m_mode = &columns.Group("Stack Mode")
                  .Radios("mode", mode,
                          {{"Stack Before Correlation", StackMode::BeforeCorrelation},
                           {"Stack After Correlation", StackMode::AfterCorrelation},
                           {"Auto Stack", StackMode::StackOnly},
                           {"Replace", StackMode::Replace}});
    // The correlation dialog moves the mode between the correlating pair and the other pair.
    const bool correlating = IsCorrelating(mode);
    for (int i = 0; i < 4; ++i)
        m_mode->Button(i)->setEnabled(IsCorrelating(static_cast<StackMode>(i)) == correlating);
    if (IsRandomSource())
        m_mode->Button(0)->setEnabled(false);

    Form& options = columns.Column();
    m_limit = &options.Number("stackLimit", "Stack Limit", params.m_nStackLim).VisibleWhen([this] {
        return Mode() == StackMode::BeforeCorrelation || (StacksSeveral(Mode()) && m_autoSave);
    });
    m_intermediate = &options.Check("intermediateStacks", "Display Intermediate Stacks", params.m_bSendEveryShots)
                          .VisibleWhen([this] { return StacksSeveral(Mode()) && m_autoSave; });
    m_polarity =
        &options.Check("polarity", "Stack Polarity Positive", params.m_bStackPolarityPositive).VisibleWhen([this] {
            return Mode() == StackMode::StackOnly;
        });
    m_unstackDelay =
        &options.Number("unstackDelay", "Unstack Delay", params.m_iUnstackDelay).Unit("secs").VisibleWhen([this] {
            return ShowsUnstackDelay();
        });
    m_qcUnstack =
        &options.Check("qcUnstack", "Unstack Automatically If Below QC ", params.m_bAutoUnstack).VisibleWhen([this] {
            return ShowsQcUnstack();
        });
    m_qcThreshold = &options.Number("qcThreshold", "QC Threshold", params.m_fAutoUnstackValue).VisibleWhen([this] {
        return ShowsQcUnstack();
    });
    form.Label("description", "").Centered().Shows([this] {
        return Description(Mode(), m_autoSave, m_intermediate->Value());
    });

    OnCheck([this] { return Check(); });
    OnStore([this] { Store(); });
}

StackMode CAcqStackDlg::Mode() const
{
    return m_mode->Value();
}

bool CAcqStackDlg::IsRandomSource() const
{
    return m_params.m_iAcqCorrelationType == CorrelationType::RandomSource;
}

bool CAcqStackDlg::ShowsQcUnstack() const
{
    return m_intermediate->IsActive() && m_intermediate->Value() && IsRandomSource();
}

bool CAcqStackDlg::ShowsUnstackDelay() const
{
    const bool qcUnstack = ShowsQcUnstack() && m_qcUnstack->Value();
    const bool intermediate = m_intermediate->IsActive() && m_intermediate->Value();
    return !qcUnstack && StacksSeveral(Mode()) && (!m_autoSave || intermediate);
}

bool CAcqStackDlg::Check()
{
    if (Mode() != StackMode::Replace && m_limit->IsActive() &&
        (m_limit->Value() < 1 || m_limit->Value() > kLargestStackLimit))
        return m_limit->Refuse("Stack limit must be greater than zero and less than 32768");
    if (ShowsUnstackDelay() && m_unstackDelay->Value() < 0)
        return m_unstackDelay->Refuse("Unstack delay cannot be negative");
    m_destroyFrozenChannels = false;
    if (Mode() == StackMode::Replace && m_channelsFrozen) {
        if (!Confirm(this, "YOU HAVE SELECTED REPLACE MODE.\nSOME CHANNELS ARE STILL FROZEN AND WILL BE DESTROYED,\n"
                           "PROCEED (YES) OR ABORT (NO)")) {
            m_mode->Focus();
            return false;
        }
        m_destroyFrozenChannels = true;
    }
    return true;
}

void CAcqStackDlg::Store()
{
    const StackMode mode = Mode();
    const bool replace = mode == StackMode::Replace;
    const bool qcUnstack = ShowsQcUnstack() && m_qcUnstack->Value();
    m_params.m_nClateMode = mode;
    if (replace || m_limit->IsActive())
        m_params.m_nStackLim = replace ? 1 : m_limit->Value();
    m_params.m_iUnstackDelay = ShowsUnstackDelay() ? m_unstackDelay->Value() : 0;
    m_params.m_bStackPolarityPositive = mode == StackMode::StackOnly ? m_polarity->Value() : true;
    m_params.m_bSendEveryShots = m_intermediate->Value();
    m_params.m_bAutoUnstack = qcUnstack;
    m_params.m_fAutoUnstackValue = m_qcThreshold->Value();
}

CUnstackDlg::CUnstackDlg(int delaySeconds, QWidget* parent) : CZovDialog("Unstack", parent)
{
    Body().Label("Unstack?").Centered();
    Body().Label("Press YES To Unstack\nPress NO Or Do Nothing To Keep Stack").Centered();
    OkButton().SetText("&YES");
    CancelButton().SetText("&NO");
    if (delaySeconds > 0)
        Every(std::chrono::seconds(delaySeconds), [this] { done(Rejected); });
}
