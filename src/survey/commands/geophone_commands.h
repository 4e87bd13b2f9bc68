#pragma once

// The geophone and line tests from the Test menu: the operator's questions, the choice of test, then the run.

#include "diagnostics/instrument_tests/test_script.h"
#include "model/config/board_info.h"

#include <functional>

class CInitInfo;
class CLogDoc;
class QWidget;

// The runs that the choice leads to. Each is called with the boards disarmed and the operator's agreement to lose
// what the boards' memory holds.
struct GeophoneTestRuns {
    // False without an acquisition unit to test.
    std::function<bool()> boardsConnected;
    // A scripted run of the bounce or line scripts, in the basic or advanced geophone mode.
    std::function<void(TestRunMode mode)> scripted;
    // The interactive test, in the survey's interactive test mode.
    std::function<void()> interactive;
};

void RunGeophoneTests(CLogDoc& doc, const GeophoneTestRuns& runs);

// The geophone and cable parameter editor on the survey's set; a set loaded or saved in it is kept with the survey.
void OpenCableParameters(CLogDoc& doc, QWidget* parent);

// Which acquisition units carry an oscillator board.
TestBoardPresence TestBoardPresenceOf(const CInitInfo& config);
