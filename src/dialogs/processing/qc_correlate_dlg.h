#pragma once

#include "processing/correlation.h"
#include "processing/script_editing.h"
#include "processing/spike.h"
#include "widgets/zov_dialog.h"

#include <functional>
#include <optional>

class CParams;

// What the quality check of the last shot asks of the shot window.
enum class QcAction { Correlate, Spike, Filter };

struct QcCorrelateHost {
    CParams& params;
    ScriptDialogs& dialogs;
    // The shot window's answer, a QcAnswer; nothing without a shot window.
    std::function<std::optional<int>(QcAction)> askShotWindow = [](QcAction) { return std::nullopt; };
    std::function<void()> updateShotDisp = [] {};
    // Does nothing while no survey is open.
    std::function<void()> saveParameterFiles = [] {};
};

// The correlation and spiking applied to each shot for its quality check, and the same at once on the last shot.
class CQcCorrelateDlg : public CZovDialog {
public:
    explicit CQcCorrelateDlg(QcCorrelateHost host, QWidget* parent = nullptr);

    // The operator's message for the shot window's answer; empty when there is none.
    static std::string AnswerText(QcAction action, int answer);

private:
    bool TakeIn();
    // For a "Now" button, which asks about the display's processing even while the automatic correlation is off.
    bool TakeInNow();
    void AskOnceAboutDisplayProcessing();
    void SetUpSpike();
    void CorrelateNow();
    void SpikeNow();
    void FilterNow(CGenericCmd& filter);
    void Tell(QcAction action);
    std::string InformationText() const;

    QcCorrelateHost m_host;
    CCorrelation m_correlation;
    CSpike m_spike;
    bool m_asked = false;
    bool m_now = false;

    CheckField* m_autoCorrelate;
    NumberField<float>* m_sweep;
    NumberField<int>* m_pilot;
    NumberField<float>* m_calibration;
    CheckField* m_spikeOn;
};
