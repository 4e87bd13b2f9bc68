#pragma once

// What the analysis of an instrument test asks of the run that acquired its records. The test driver implements it;
// the analysis calls it only from the thread that runs the analysis, which is the driver's own auto-test thread.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// One external test system (test box) as the run found it.
struct TestSystemInfo {
    std::string version;        // the box's version text, after the first word of its reply to "VE"
    unsigned configuration = 0; // its hardware configuration word
    int extraAttempts = 0;      // exchanges that needed more than the fewest attempts
    int firstChannel = 0;       // the channels that its groups drive, counted from 1
    int lastChannel = 0;
    int testedChannels = 0; // of those, the ones tested
};

// The test systems of a run. Without a box the run used the acquisition units' oscillator boards.
struct TestSystemLayout {
    std::vector<TestSystemInfo> systems;
    int groupsPerBox = 5;   // of 12 channels: 5 for a portable box, 11 for a rack-mount one
    int testedChannels = 0; // over all systems
    int largestSystemChannels = 0;

    bool IsInternal() const { return systems.empty(); }
    bool IsMultiSystem() const { return systems.size() > 1; }
};

class TestAnalysisDriver {
public:
    enum class Wait { NewData, TimedOut, Aborted };

    virtual ~TestAnalysisDriver() = default;

    // The operator chose to analyse the records of the previous run again, which acquires nothing: the analysis script
    // and the records are those that run left in TestResults.
    virtual bool IsReanalysis() const = 0;
    // A geophone or line test script (run modes 1 and 2): its reports are LONGLN.RPT and SHORTLN.RPT, and its verdict
    // is the share of failed channels.
    virtual bool IsLineTestMode() const = 0;
    // The analysis script that the run wrote, as a stored path ("C:\...\TestResults\analys.txt"); empty when the run
    // has none.
    virtual std::string AnalysisScriptPath() const = 0;

    // The power line frequency whose harmonics the measurements leave out: 16.67, 50, 60, or 0 for none.
    virtual float LineFrequency() const = 0;
    virtual const TestSystemLayout& TestSystems() const = 0;
    // Seconds from the start of the acquisition to its end.
    virtual int AcquisitionSeconds() const = 0;

    // Looks, without waiting, whether the operator has cancelled since the last look; if so the run counts as aborted
    // from then on.
    virtual bool PollAbort() = 0;
    virtual bool IsAborted() const = 0;

    // The progress dialog's text line and caption; nothing when the dialog is gone.
    virtual void SetStatusText(std::string_view text) = 0;
    virtual void SetProgressCaption(std::string_view text) = 0;
    // Once the analysis is over, the operator can no longer cancel it.
    virtual void HideCancel() = 0;

    // Waits until a test record, or a result of the boards' self-tests, has arrived since the last wait.
    virtual Wait WaitForNewData(std::chrono::milliseconds timeout) = 0;
};
