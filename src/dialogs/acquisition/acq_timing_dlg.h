#pragma once

#include "widgets/zov_dialog.h"

class CInitInfo;
class CParams;

// The sample interval, the record and sweep lengths and the delay. May also change the file format to SEG-2.
class CPQAcqTimingDlg : public CZovDialog {
public:
    CPQAcqTimingDlg(CParams& params, const CInitInfo& system, QWidget* parent = nullptr);

    // The largest number of samples per trace, for these parameters and this system.
    static int SampleLimit(const CParams& params, const CInitInfo& system);

private:
    bool IsCorrelating() const;
    double IntervalNs() const;
    double RateHz() const;
    double MaxLengthSec() const;
    std::string IntervalText(int index) const;
    std::string InformationText() const;
    bool CheckLengths();
    bool CheckDelay();
    bool CheckFormat();
    void Store();

    CParams& m_params;
    const int m_liveChannels;
    const int m_sampleLimit;
    RadioField<int>* m_rate;
    NumberField<double>* m_record;
    NumberField<double>* m_sweep;
    NumberField<double>* m_delay;
    bool m_changeToSeg2 = false;
};
