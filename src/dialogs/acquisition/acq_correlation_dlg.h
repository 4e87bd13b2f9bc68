#pragma once

#include "dialogs/acquisition/correlation_dlg.h"

enum class StackMode : std::int32_t;

// How each shot is correlated as it is recorded. OK also stores what follows from that: the lengths, the stack mode,
// the modes of the pilot and wacker channels, and those channels in the display's correlation.
class CAcqCorrelationDlg : public CorrelationDlg {
public:
    CAcqCorrelationDlg(CParams& params, const CInitInfo& system, RefreshShotWindow refresh, QWidget* parent = nullptr);

private:
    StackMode WorkingMode() const;
    int PilotChannel() const;
    double IntervalSec() const;
    ChannelMode ModeAfterPilotRelease(int number) const;
    void CopyFromDisplay();
    bool CheckLengths();
    bool CheckWackers();
    bool AskAboutDisplayCorrelation();
    void Store();
    void StoreChannels(int pilot);

    const StackMode m_openedMode;
    const int m_openedPilot;
    bool m_disableDisplayCorrelation = false;
};
