#pragma once

// The driver of one instrument test run: it reads the test script, sets the acquisition system up for each test, has
// the test records taken and stored, and writes the analysis script that the test analysis reads afterwards. The kind
// of signal source is a subclass: the acquisition units' oscillator boards (test_board_driver.h), or test boxes.

#include "diagnostics/instrument/test_analysis_driver.h"
#include "diagnostics/instrument_tests/test_run_host.h"
#include "diagnostics/instrument_tests/test_script.h"
#include "platform/event.h"

#include <atomic>
#include <bitset>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

class CProgressDlg;

// What the operator chose in the selection dialog.
struct TestRunChoice {
    TestRunMode mode = TestRunMode::Instrument;
    bool lastTestOnly = false;
    std::filesystem::path script;
    int testLines = 0;
    std::vector<ScriptTest> selected; // in file order
    float lineFrequency = 60;
};

class CTestDriver : public TestAnalysisDriver {
public:
    // A script step: takes the line (after the cable set's names were replaced) and fills what goes into the analysis
    // script. False ends the run.
    using Step = bool (CTestDriver::*)(std::string_view line, std::string& out);

    CTestDriver(TestRunHost& host, TestRunChoice choice);
    ~CTestDriver() override;

    // The whole acquisition: set-up, every selected test, and the analysis script ready to be read. False after a
    // failure; true after the operator's abort too, which IsAborted() tells.
    bool RunScript();
    // Gives back everything the run changed. Each part runs once, however often it is called, but never on two
    // threads at once: the thread that started the run calls it only after the auto-test thread has ended.
    virtual void EndTest();

    // One line of a test; false ends the run.
    bool DispatchScriptLine(std::string_view line, std::string& out);

    // The run's events: Cancel sets the abort event; a record that arrived or was written sets the new-data event.
    Event& AbortEvent() { return m_abort; }
    Event& NewDataEvent() { return m_newData; }
    void SetProgressDialog(CProgressDlg* dialog) { m_progress = dialog; }

    // TestAnalysisDriver.
    bool IsReanalysis() const override { return m_choice.lastTestOnly; }
    bool IsLineTestMode() const override { return m_choice.mode != TestRunMode::Instrument; }
    std::string AnalysisScriptPath() const override;
    float LineFrequency() const override { return m_choice.lineFrequency; }
    const TestSystemLayout& TestSystems() const override { return m_systems; }
    int AcquisitionSeconds() const override { return m_testSeconds; }
    bool PollAbort() override;
    bool IsAborted() const override { return m_aborted; }
    void SetStatusText(std::string_view text) override;
    void SetProgressCaption(std::string_view text) override;
    void HideCancel() override;
    void ShowCancel();
    Wait WaitForNewData(std::chrono::milliseconds timeout) override;

    // The folder of the test records and the analysis script, as a stored path.
    static std::string TestResultsFolder();
    static constexpr std::string_view kAnalysisScriptName = "analys.txt";

protected:
    // Steps that each signal source does its own way.
    virtual bool SetAcqParms(std::string_view line, std::string& out);
    virtual bool SetSineSignal(std::string_view line, std::string& out) = 0;
    virtual bool SetPulseSignal(std::string_view line, std::string& out) = 0;
    virtual bool SetDrivenChannels(std::string_view line, std::string& out) = 0;
    virtual bool SetAcqMode(std::string_view line, std::string& out);
    virtual bool AcquireTestRecord(std::string_view line, std::string& out) = 0;
    virtual bool SetBounceSignal(std::string_view line, std::string& out);
    virtual bool SetTerminationFlag(std::string_view line, std::string& out);
    virtual bool SetAdcHighPassFilter(std::string_view line, std::string& out);
    virtual bool SetConnectInput(std::string_view line, std::string& out);
    virtual bool StoreTestBoardParams(std::string_view line, std::string& out);
    virtual bool SetBoardByBoard(std::string_view line, std::string& out);
    // Finds and sets up the signal source before the first test, and fills the test system layout.
    virtual bool InitTestSystems() = 0;
    // At the start of each test.
    virtual void StartTest();
    // After the last test; false ends the run as a failed step does.
    virtual bool FinishTests() { return true; }
    // Once the script has run to its end: the signal sources go back to their everyday work before the analysis.
    virtual void SetProductionMode() {}

    // Steps common to both sources.
    bool Copy(std::string_view line, std::string& out);
    bool SkipScriptLine(std::string_view line, std::string& out);
    bool SetDebugDelays(std::string_view line, std::string& out);
    virtual bool HandleRemark(std::string_view line, std::string& out);
    bool SetFileNumber(std::string_view line, std::string& out);
    bool SetActiveChannels(std::string_view line, std::string& out);

    // Every channel takes the mode it had before the run again, and the boards are told; false after telling why not.
    bool RestoreChannelModes();
    // What a step that dispatches further lines adds to the analysis script.
    void WriteAnalysis(std::string_view text);

    // A failure: the operator's message box and the survey log's line. Gives false.
    bool Fail(std::string_view box, std::string_view log);
    // A board command's failure: the texts of `Fail`, each followed by the boards that did not answer it.
    bool FailOnBoards(std::string_view box, std::string_view log);
    // A failure that ends the test: "TEST ABORTED: " and `what` in the box, "*** " and `what` in the log. Gives false.
    bool Abort(std::string_view what);
    void Log(std::string_view line);
    // Sleeps, unless the operator cancels first; false then.
    bool SleepUnlessAborted(std::chrono::milliseconds time);
    // Waits while the acquisition is busy, then sleeps what is left of the time.
    void WaitAtLeast(std::chrono::milliseconds time);
    // The time a record takes to come in, and then some.
    std::chrono::milliseconds NewDataTimeout(const CParams& params) const;
    int ChannelCount() const;
    // The progress dialog outlives the auto-test thread, which only posts to it.
    void WithProgress(const std::function<void(CProgressDlg&)>& action) const;
    // The event trigger has lost its serial port: the survey gets it back switched off.
    void DropSavedEventTrigger();

    TestRunHost& m_host;
    const TestRunChoice m_choice;
    TestSystemLayout m_systems;
    Event m_abort;
    Event m_newData;
    std::atomic<bool> m_aborted = false;
    CProgressDlg* m_progress = nullptr;

    int m_fileNumber = 0;
    bool m_recordAcquired = false;
    int m_stackLimit = 1;
    bool m_boardByBoard = false;
    int m_preAcquisitionPauseMs = -1; // DEBUG: both negative by default
    int m_triggerWaitMs = -1;
    bool m_armed = false;
    // ACQ_PARMS: no trigger before this moment, while the boards settle at their new rate.
    Clock::time_point m_earliestTrigger{};
    // Per channel, counted from 0: left out of the run because the survey has it dead.
    std::vector<bool> m_notTested;
    int m_testedChannels = 0;

private:
    struct DispatchEntry;
    bool PrepareSeismographs();
    bool PrepareTestStorage();
    // False after telling the operator, whose message begins with `failure`.
    bool RewindTapes(TestTapes& tapes, std::string_view failure);
    bool DeleteOldTestFiles();
    bool RunSelectedTests(ScriptReader& script);
    bool RunTest(ScriptReader& script, const ScriptTest& test);
    bool OpenAnalysisScript(std::ios::openmode mode);
    void RestoreSettings();
    void RestoreStorage();

    std::ofstream m_analysis;
    std::optional<CParams> m_saved; // the survey's settings as the run found them
    bool m_storageRedirected = false;
    int m_testSeconds = 0;
};
