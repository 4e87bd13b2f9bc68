#pragma once

#include <QStatusBar>
#include <array>
#include <string>

class CLogDoc;
class QLabel;

enum class StatusColour { Green, Yellow, Red };

// The texts of the status bar's panes, in their order. Their sizes come from the widest text each may show.
struct StatusTexts {
    std::string acquisition;
    std::string sampling;
    std::string shotGain;
    std::string stack;
    std::string dataState;
    std::string shotLocation;
    std::string triggerMode;
    StatusColour colour = StatusColour::Red;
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
