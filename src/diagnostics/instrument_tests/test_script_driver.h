#pragma once

// An instrument test from the menu: the operator's selection, the driver on the auto-test thread under the progress
// dialog, then the analysis of what it acquired.

#include "diagnostics/instrument_tests/test_script.h"

#include <functional>
#include <memory>

class CTestDriver;
class QWidget;
class TestAnalysisDriver;
class TestRunHost;
struct TestRunChoice;

struct TestRunSurroundings {
    TestRunHost& host;
    QWidget* parent = nullptr;
    // The run cannot start without boards, unless the controller simulates them.
    bool boardsFound = false;
    // Every acquisition unit carries an oscillator board.
    std::function<bool()> allUnitsHaveTestBoards;
    // The test analysis over the run's records and its analysis script; false when it failed. Empty: the run ends
    // when its records are acquired.
    std::function<bool(TestAnalysisDriver&)> analyse;
    // The serial port of the test boxes, from the selection dialog.
    std::function<void(QWidget* parent)> configureTestBoxPort;
    // The geophone and cable parameter editor, from the selection dialog of the geophone and line tests.
    std::function<void(QWidget* parent)> openCableParameters;
    // Told, on the GUI thread, while a run is under way, and with null once it is over: the records that arrive are
    // then announced to its new-data event.
    std::function<void(CTestDriver*)> running;
};

class CTestScriptDriver {
public:
    // How long the GUI thread waits for the auto-test thread after the progress dialog has closed, before it tells the
    // operator. It then keeps waiting: the driver and its events are never freed under the running thread.
    static constexpr std::chrono::milliseconds kReleaseWait{180000};

    explicit CTestScriptDriver(TestRunSurroundings surroundings) : m_surroundings(std::move(surroundings)) {}

    // False when no run started.
    bool RunAutoTest(TestRunMode mode);

    // The driver that the script asks for; for tests, which run it without the dialogs.
    static std::unique_ptr<CTestDriver> MakeDriver(TestRunHost& host, TestRunChoice choice, bool internal);
    // The auto-test thread's work: the script, the analysis, and the run's end. 0, or -1 after a failure.
    static int StartToRun(CTestDriver& driver, const std::function<bool(TestAnalysisDriver&)>& analyse);

private:
    TestRunSurroundings m_surroundings;
};
