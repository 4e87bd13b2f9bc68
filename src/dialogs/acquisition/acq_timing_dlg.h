#pragma once

#include "widgets/zov_dialog.h"

class CInitInfo;
class CParams;

// The sample interval, the record and sweep lengths and the delay. May also change the file format to SEG-2.
class CPQAcqTimingDlg : public CZovDialog {
public:
    CPQAcqTimingDlg(CParams& params, const CInitInfo& system, QWidget* parent = nullptr);

private:
    double IntervalSec() const;
    double SweepSec() const;
    int Samples(double seconds) const;
    double RoundedDelaySec() const;
    std::string SizeText() const;
    bool CheckLengths();
    bool CheckFormat();
    void Store();

    CParams& m_params;
    const int m_channels;
    const int m_sampleLimit;
    RadioField<int>* m_rate;
    NumberField<float>* m_record;
    NumberField<float>* m_sweep;
    NumberField<float>* m_delay;
    bool m_changeToSeg2 = false;
};
