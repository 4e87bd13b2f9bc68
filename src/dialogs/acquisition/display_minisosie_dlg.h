#pragma once

#include "dialogs/acquisition/correlation_dlg.h"

class CSeisData;

// The correlation that the shot window applies to a record. Its channels are those of the acquisition.
class CDisplayMinisosieDlg : public CorrelationDlg {
public:
    // Gives the current data element, or null.
    using CurrentRecord = std::function<const CSeisData*()>;

    // `refresh` is called after Apply and Calibrate; after OK that is left to the caller.
    CDisplayMinisosieDlg(CParams& params, const CInitInfo& system, CurrentRecord current, RefreshShotWindow refresh,
                         QWidget* parent = nullptr);

private:
    const CSeisData* CorrelatedRecord() const;
    bool CheckChannels();
    void Store();
    void ApplyAndRefresh();
    void Calibrate();

    const CurrentRecord m_currentRecord;
};
