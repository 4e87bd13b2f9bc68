#pragma once

// "Start line test": the operator confirms the geophone and cable test and picks the interactive test or one of the
// two scripted runs, and may edit the cable parameter set before starting.

#include "model/config/board_info.h"
#include "widgets/zov_dialog.h"

#include <functional>
#include <optional>

class CRealTimeTestSelect : public CZovDialog {
public:
    enum Choice : int { kBasicInteractive = 0, kBasicScripted = 1, kAdvancedScripted = 2 };

    // The advanced tests drive the lines from the oscillator boards, so they are offered only when every unit has
    // one. `openCableParameters` is the cable parameter editor, over this dialog.
    CRealTimeTestSelect(TestBoardPresence testBoards, std::function<void(QWidget* parent)> openCableParameters,
                        QWidget* parent = nullptr);

    // The survey's interactive test mode, which the interactive test runs in; the dialog only carries it.
    int m_interactiveMode = 0;

    int GetChoice() const { return m_choice; }

protected:
    void OnInitDialog() override;

private:
    const TestBoardPresence m_testBoards;
    int m_choice = kBasicInteractive;
    RadioButtons* m_choices = nullptr;
};

// The position of a sample interval, in microseconds, in the boards' table of intervals: only an exact match counts.
std::optional<int> FindSampleIntervalIndex(double microseconds);
// As above, with 250 microseconds for an interval that is not in the table.
int SampleIntervalIndex(double microseconds);
