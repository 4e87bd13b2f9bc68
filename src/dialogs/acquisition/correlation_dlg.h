#pragma once

#include "dialogs/acquisition/spike_fields.h"
#include "model/record/record_types.h"
#include "processing/commands/frequency_filters.h"
#include "processing/correlation.h"
#include "widgets/zov_dialog.h"

class CInitInfo;
class CParams;
struct ProcessingParams;

// The correlation of the acquisition, or that of the display.
struct CorrelationSettings {
    enum class Use { Acquisition, Display };

    static CorrelationSettings Of(ProcessingParams& params, Use use);
    void StoreIn(ProcessingParams& params, Use use) const;

    CorrelationType type;
    CSpike spike;
    CCorrelation correlation;
    bool filterPilot;
    CHighPassFilter lowCut;
    CLowPassFilter highCut;
    CStopBandFilter notch;
};

// The controls that the two correlation dialogs share.
class CorrelationDlg : public CZovDialog {
public:
    using RefreshShotWindow = std::function<void()>;

protected:
    CorrelationDlg(const std::string& caption, CParams& params, const CInitInfo& system, RefreshShotWindow refresh,
                   QWidget* parent);

    CorrelationType Type() const { return m_type->Value(); }
    bool IsChannel(int number) const { return number >= 1 && number <= m_channels; }
    void ShowSettings(const CorrelationSettings& settings);
    CorrelationSettings ReadSettings() const;

    CParams& m_params;
    const CInitInfo& m_system;
    const int m_channels;
    const RefreshShotWindow m_refreshShotWindow;

    Form* m_sourceSection;
    NumberField<float>* m_listen;
    NumberField<float>* m_sweep;
    NumberField<int>* m_pilot;
    Form* m_filterSection;
    Form* m_qcSection;
    NumberField<float>* m_calibration;
    Form* m_wackerSection;
    std::array<NumberField<int>*, CSpike::kSpikeChannels> m_wackerChannels;
    Form* m_spikeSection;
    CheckField* m_spikeOn;

private:
    void AddPilotFilter(Form& form);
    void AddWackers(Form& form);

    CorrelationSettings m_shown{};
    RadioField<CorrelationType>* m_type;
    CheckField* m_filterPilot;
    NumberField<double>* m_highCut;
    NumberField<double>* m_lowCut;
    NumberField<double>* m_notch;
    SpikeFields m_spikeFields;
};
