#pragma once

#include "survey/services.h"

#include <QStatusBar>
#include <array>
#include <optional>
#include <string>

class CLogDoc;
class QLabel;

enum class StatusColour { Green, Yellow, Red };

// The first pane, whose colour is the whole bar's, and what the refresh does beside it. The pane follows the noise
// monitor's state and the survey's arming; once a shot is over the monitor is idle, and the refresh gives it the state
// of the arming.
struct AcquisitionPane {
    std::optional<std::string> text; // none: the pane and the colour stay as they are
    StatusColour colour = StatusColour::Red;
    struct Settle {
        NoiseMonitorState from, to;
    };
    std::optional<Settle> settle;
    bool stopLoops = false; // a looping sound whose stop never came
};

AcquisitionPane ComposeAcquisitionPane(const AcquisitionActivity& activity, bool armed);

// The texts of the status bar's panes, in their order. Their sizes come from the widest text each may show.
struct StatusTexts {
    AcquisitionPane acquisition;
    std::string sampling;
    std::string shotGain;
    std::string stack;
    std::string dataState;
    std::string shotLocation;
    std::string triggerMode;
};

// What the panes show for a survey.
StatusTexts ComposeStatus(const CLogDoc& survey);
std::string TriggerModeText(const CLogDoc& survey);

// The main frame's status bar: a message on the left, then the seven panes, all on one colour.
class FrameStatusBar : public QStatusBar {
public:
    FrameStatusBar();

    void Show(const StatusTexts& texts);
    // The acquisition pane alone, as while waiting for the boards.
    void ShowAcquisition(const std::string& text, StatusColour colour);
    std::string PaneText(int pane) const;
    StatusColour Colour() const { return m_colour; }

private:
    void SetColour(StatusColour colour);

    std::array<QLabel*, 7> m_panes{};
    StatusColour m_colour = StatusColour::Red;
    bool m_coloured = false;
};
