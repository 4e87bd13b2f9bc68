#pragma once

// The instrument tests from the Test menu.

#include "survey/commands/command_table.h"

#include <functional>

class AcqParamCommands;
class CTestDriver;
class QWidget;
class SerialPorts;
class TestAnalysisDriver;

struct InstrumentTestLinks {
    // Null without an acquisition.
    std::function<AcqParamCommands*()> boards;
    // The analysis of a run's records; empty: a run ends when its records are acquired.
    std::function<bool(TestAnalysisDriver&)> analyse;
    // The driver of the run under way, null once it is over: the records that arrive go to its new-data event.
    std::function<void(CTestDriver*)> running;
    std::function<void(QWidget* parent)> configureTestBoxPort;
    // The controller's serial ports, which a run of the test boxes takes for itself; null without them.
    SerialPorts* serialPorts = nullptr;
    // The interactive bounce test starts (true) and ends taking records.
    std::function<void(bool running)> bounceRunning = {};
};

void AddInstrumentTestCommands(CommandTable& table, InstrumentTestLinks links);

// The interactive geophone and line test, in the survey's interactive test mode, with its window; for the command
// that starts the geophone and line tests, after its own questions.
void RunInteractiveGeophoneTest(CLogDoc& doc, const InstrumentTestLinks& links);
