#include "dialogs/processing/qc_correlate_dlg.h"

#include "core/operator/messages.h"
#include "dialogs/acquisition/multi_spike_channel_dlg.h"
#include "model/params/params.h"
#include "widgets/message_dialog.h"

namespace {

struct AnswerTexts {
    int answers[2];
    const char* correlate;
    const char* spike;
    const char* filter;
};

const AnswerTexts kAnswerTexts[] = {
    {{0, 0},
     "Data Spiking And Correlation Not Done Because Data Has Already Been Correlated",
     "Data Spiking Not Done Because Data Has Already Been Spiked or Correlated",
     "Data Filtering Not Done Because Data Has Already Been Processed"},
    {{98, 99},
     "Data Correlation Failed Because Some Parameters Are Invalid (ie: invalid pilot channel,sweep length, etc..)",
     "Data Correlation Failed Because Some Parameters Are Invalid (ie: invalid pilot channel,sweep length, etc..)",
     "Data Filtering Failed Because Some Parameters Are Invalid"},
    {{100, 100},
     "Data Correlation Not Done Because Data Has Already Been Correlated",
     "Data Correlation Not Done Because Data Has Already Been Correlated",
     "Data Filtering Not Done Because Data Has Already Been Filtered"},
    {{-4, -4},
     "No Data Buffer Available For Correlation",
     "No Data Buffer Available For Spiking",
     "No Data Buffer Available For Filtering"},
    {{-3, -3},
     "Data Correlation canceled. Still busy writting uncorrelated data. Please correlate again",
     "Data Spiking canceled. Still busy writting raw data. Please spike again",
     "Data Filtering canceled. Still busy writting data. Please Filtering again"},
    {{-1, -2},
     "Data Spiking Failed Because Some Spiking Parameters Are Invalid (ie: invalid channels, etc..)",
     "Data Spiking Failed Because Some Spiking Parameters Are Invalid (ie: invalid channels, etc..)",
     "Data Filtering Failed Because Some Filtering Parameters Are Invalid (ie: invalid channels, etc..)"},
};

} // namespace

std::string CQcCorrelateDlg::AnswerText(QcAction action, int answer)
{
    for (const AnswerTexts& texts : kAnswerTexts)
        if (answer == texts.answers[0] || answer == texts.answers[1])
            return action == QcAction::Correlate ? texts.correlate
                   : action == QcAction::Spike   ? texts.spike
                                                 : texts.filter;
    return {};
}

CQcCorrelateDlg::CQcCorrelateDlg(QcCorrelateHost host, QWidget* parent)
    : CZovDialog("QC Correlation Parameters", parent), m_host(std::move(host)),
      m_correlation(m_host.params.m_CorrelationB), m_spike(m_host.params.m_SpikeB)
{
    m_spike.m_iPilotChannel = m_correlation.m_iPilotChannel;
    CParams& p = m_host.params;
    Form& form = Body();
    m_autoCorrelate =
        &form.Check("autoCorrelate", "Automatically QC Correlate Each Shot", &m_correlation.m_bCorrelationOn);
    m_sweep = &form.Number("sweepLength", "Sweep Length (Sec)", &m_correlation.m_fPilotLenInSec).Format("%.3f");
    m_pilot = &form.Number("pilotChannel", "Pilot Channel Number", &m_correlation.m_iPilotChannel);
    m_calibration =
        &form.Number("calibration", "QC Calibration Factor", &m_correlation.m_fPilotQualityCalibrationFactor)
             .Range(0.00001, 10000);
    Form& spike = form.Row();
    m_spikeOn = &spike.Check("spikeOn", "Enable QC Spike Filter During Correlation", &m_spike.m_bSpikeOn);
    spike.Button("setup", "Setup", [this] { SetUpSpike(); }).EnabledWhen([this] { return m_spikeOn->Value(); });
    form.Label("information", "").Wrapped(70).Shows([this] { return InformationText(); });

    Form& now = form.Group("Apply To The Last Shot", "nowGroup").Row();
    now.Button("correlateNow", "QC Correlate Now", [this] { CorrelateNow(); });
    now.Button("spikeNow", "Spike Now", [this] { SpikeNow(); });
    now.Button("lowCutNow", "Low Cut Now", [this, &p] { FilterNow(p.m_ThirdHighPassFilter); });
    now.Button("highCutNow", "High Cut Now", [this, &p] { FilterNow(p.m_ThirdLowPassFilter); });
    now.Button("notchNow", "Stop Band  Now", [this, &p] { FilterNow(p.m_ThirdStopBandFilter); });

    OnStore([this] {
        CParams& params = m_host.params;
        m_spike.m_iPilotChannel = m_correlation.m_iPilotChannel;
        params.m_CorrelationB = m_correlation;
        params.m_SpikeB.CopyFrom(m_spike);
        params.m_bDoSegYReelHeader = true;
        AskOnceAboutDisplayProcessing();
        m_host.saveParameterFiles();
    });
}

std::string CQcCorrelateDlg::InformationText() const
{
    const bool save = m_host.params.m_bAutoSave;
    if (!m_autoCorrelate->Value())
        return save
                   ? "When Shot Is Completed:\n-Stacked Data Is Displayed Automatically\n-Stacked Data Is Saved "
                     "Automatically\n-Correlation Is Not Applied\nBecause Auto Save Is On And Auto Correlate is OFF"
                   : "When Shot Is Completed:\n-Stacked Data Is Displayed Automatically And Is NOT SAVED\n-Correlation "
                     "Is Not Applied\nBecause Auto Save Is OFF And Auto Correlate is OFF";
    const bool spike = m_spikeOn->Value();
    const std::string first =
        spike ? "-Spike Filter Is Applied To Selected Channels And Data Is Correlated\n" : "-Data Is Correlated\n";
    const std::string shown = save ? "-Correlated Data Is Displayed And Saved Automatically\n"
                                   : "-Correlated Data Is Displayed Automatically And IS NOT SAVED\n";
    const std::string because = std::string("Because Auto Save Is ") + (save ? "On" : "OFF") + " And Auto Correlate " +
                                (spike ? "With Spike Filter " : "") + "is ON";
    return "When Shot Is Completed:\n" + first + shown + "-Stacked Data Is NOT DISPLAYED, IS NOT SAVED AND IS LOST\n" +
           because;
}

bool CQcCorrelateDlg::TakeIn()
{
    return Apply();
}

void CQcCorrelateDlg::AskOnceAboutDisplayProcessing()
{
    CParams& p = m_host.params;
    const bool displayProcessing = p.m_SpikeA.m_bSpikeOn || p.m_CorrelationA.m_bCorrelationOn;
    if (!displayProcessing || !(m_correlation.m_bCorrelationOn || m_now) || std::exchange(m_asked, true))
        return;
    if (ShowMessage(
            this,
            "Some channel(s) will be spiked and added together in the destination pilot channel.\nThen the data "
            "will be correlated and displayed.\nHowever the display spike filter or display correlation is "
            "also turn ON and will spike or correlate the resulting correlate data.\n\nDo you want to turn "
            "them OFF now?",
            BoxButtons::YesNo) != BoxAnswer::Yes)
        return;
    p.m_SpikeA.m_bSpikeOn = false;
    p.m_CorrelationA.m_bCorrelationOn = false;
    m_host.updateShotDisp();
}

void CQcCorrelateDlg::SetUpSpike()
{
    CSpike copy = m_spike;
    copy.m_bSpikeOn = m_spikeOn->Value();
    if (!CMultiSpikeChannelDlg(copy, m_host.params.m_SpikeA, this).DoModal())
        return;
    m_spike = copy;
    m_host.params.m_SpikeB.CopyFrom(copy);
    m_host.saveParameterFiles();
}

void CQcCorrelateDlg::Tell(QcAction action)
{
    const auto answer = m_host.askShotWindow(action);
    if (!answer)
        return;
    if (const std::string text = AnswerText(action, *answer); !text.empty())
        PostSingleMessageBox(text, BoxIcon::Error);
}

bool CQcCorrelateDlg::TakeInNow()
{
    m_now = true;
    const bool taken = TakeIn();
    m_now = false;
    return taken;
}

void CQcCorrelateDlg::CorrelateNow()
{
    if (!TakeInNow())
        return;
    CCorrelation& qc = m_host.params.m_CorrelationB;
    qc.m_bCorrelationOn = true;
    Tell(QcAction::Correlate);
    qc.m_bCorrelationOn = m_correlation.m_bCorrelationOn;
}

void CQcCorrelateDlg::SpikeNow()
{
    if (!TakeInNow())
        return;
    CSpike& qc = m_host.params.m_SpikeB;
    if (m_correlation.m_iPilotChannel > 0) {
        qc.m_bSpikeOn = true;
        Tell(QcAction::Spike);
    } else {
        PostSingleMessageBox("No Pilot Channel has been defined to store spike data", BoxIcon::Error);
    }
    qc.m_bSpikeOn = m_spike.m_bSpikeOn;
}

void CQcCorrelateDlg::FilterNow(CGenericCmd& filter)
{
    if (!EditWithDialog(m_host.dialogs, filter, true))
        return;
    filter.SetEnable(true);
    Tell(QcAction::Filter);
    filter.SetEnable(false);
    m_host.saveParameterFiles();
}
