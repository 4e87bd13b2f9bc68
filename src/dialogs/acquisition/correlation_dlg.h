#pragma once

#include "dialogs/acquisition/spike_fields.h"
#include "model/record/record_types.h"
#include "processing/commands/frequency_filters.h"
#include "processing/correlation.h"
#include "widgets/zov_dialog.h"

#include <array>
#include <functional>

class CInitInfo;
class CParams;

// One set of correlation settings: the acquisition's, or the display's.
struct CorrelationSettings {
    enum class Use { Acquisition, Display };

    static CorrelationSettings Of(const CParams& params, Use use);
    // The filters are switched on only when filtering is and their cut is above 0.
    void StoreIn(CParams& params, Use use) const;

    CorrelationType type = CorrelationType::None;
    CSpike spike;
    CCorrelation correlation;
    bool filterPilot = false;
    CHighPassFilter lowCut;
    CLowPassFilter highCut;
    CStopBandFilter notch;
};

// The controls that the two correlation dialogs share. Nothing reaches the parameters before every check has passed.
class CorrelationDlg : public CZovDialog {
public:
    using RefreshShotWindow = std::function<void()>;

protected:
    CorrelationDlg(const std::string& caption, CParams& params, const CInitInfo& system, CorrelationSettings::Use use,
                   RefreshShotWindow refresh, QWidget* parent);

    CorrelationType Type() const { return m_type->Value(); }
    bool IsChannel(int number) const { return number >= 1 && number <= m_channels; }
    void ShowSettings(const CorrelationSettings& settings);
    // The settings as entered, on top of those that the dialog opened with.
    CorrelationSettings Entered() const;
    // The wackers that are in use, in their order.
    std::vector<int> WackerChannels() const;

    CParams& m_params;
    const CInitInfo& m_system;
    const int m_channels;
    const RefreshShotWindow m_refreshShotWindow;

    Form* m_lengths;
    NumberField<double>* m_listen = nullptr;
    NumberField<double>* m_sweep;
    NumberField<int>* m_pilot;
    LabelField* m_pilotLabel;
    Form* m_wackerSection;
    std::array<LabelField*, CSpike::kSpikeChannels> m_wackerLabels{};
    Form* m_spikeSection;
    CheckField* m_spikeOn;
    Form* m_filterSection;
    Form* m_qcSection;
    NumberField<float>* m_calibration;
    ButtonField* m_calibrate = nullptr;
    ButtonField* m_extraButton = nullptr;
    SpikeFields m_spikeFields;

private:
    void AddLengths(Form& form, CorrelationSettings::Use use, const CorrelationSettings& settings);
    void AddWackers(Form& form, const CorrelationSettings& settings);
    void AddPilotFilter(Form& form, const CorrelationSettings& settings);
    bool WackerRowIsLive(int wacker) const;

    CorrelationSettings m_opened;
    RadioField<CorrelationType>* m_type;
    CheckField* m_filterPilot;
    NumberField<double>* m_highCut;
    NumberField<double>* m_lowCut;
    NumberField<double>* m_notch;
};
