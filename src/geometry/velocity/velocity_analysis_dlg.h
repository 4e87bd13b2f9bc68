#pragma once

#include "geometry/velocity/velocity_gather.h"
#include "model/record/data_element_pool.h"
#include "widgets/zov_dialog.h"

#include <functional>

class CParams;
class CVelocityPlot;

// The velocity analysis of a shot: a gather of constant-velocity stacks, over which the operator picks the velocity
// function and edits the top mute. Apply and OK give the functions to the shot and, with the trial velocities and the
// window, to the parameter set. It holds the shot and its own gather record until it closes.
class CVelocityAnalysisDlg : public CZovDialog {
public:
    // `stored` runs after the parameter set took what Apply or OK gave it.
    CVelocityAnalysisDlg(CParams& params, RecordHold shot, RecordHold gather, std::function<void()> stored = {},
                         QWidget* parent = nullptr);
    ~CVelocityAnalysisDlg() override;

    CVelocityPlot& Plot() { return *m_plot; }
    // The trial velocities the gather was computed with.
    const VelocityRange& Range() const { return m_range; }

private:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void ApplyAndRefresh();
    // The gather becomes a copy of the shot with a trace a trial velocity.
    bool CopyShotIntoGather();
    // That, and the plot shows it with the trial velocities and the window of the last Apply.
    bool ShowGather();
    void StoreFunctions();
    void EditTopMute();

    CParams& m_params;
    RecordHold m_shot;
    RecordHold m_gather;
    std::function<void()> m_stored;
    VelocityRange m_range;
    float m_fStartTime = 0;
    float m_fEndTime = 0;
    NumberField<float>* m_startVelocity = nullptr;
    NumberField<float>* m_endVelocity = nullptr;
    NumberField<float>* m_increment = nullptr;
    NumberField<float>* m_startTime = nullptr;
    NumberField<float>* m_endTime = nullptr;
    CVelocityPlot* m_plot = nullptr;
};
