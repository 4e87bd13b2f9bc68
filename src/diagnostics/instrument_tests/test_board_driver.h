#pragma once

// The driver of scripts that contain an INTERNAL line: the acquisition units' oscillator boards give the test signal.
// Each signal setting is a block (test_board_block.h) that goes to every board before each shot; a sine may be switched
// on and off at fixed times after the trigger.

#include "diagnostics/instrument_tests/test_driver.h"
#include "diagnostics/instrument_tests/timed_changes.h"

class CTestBoardDriver : public CTestDriver {
public:
    CTestBoardDriver(TestRunHost& host, TestRunChoice choice);
    ~CTestBoardDriver() override;

    void EndTest() override;

    // The interactive bounce test: every line is driven through its geophone at `millivolts` and let go at the
    // trigger. Before each shot `lineTest` switches the boards into the phone test, and a record is not waited for:
    // the test's window answers it. `triggerWait` replaces the pause before each trigger. False when the boards did
    // not take the block, which has been told.
    bool PrepareBounce(float millivolts, std::function<bool(bool on)> lineTest,
                       std::optional<std::chrono::milliseconds> triggerWait = {});
    enum class BounceShot { Triggered, NotTriggered, Failed };
    // One record of the bounce test; Failed has been told.
    BounceShot AcquireBounceRecord();

    const TestBoardBlock& LiveBlock() const { return m_block; }
    const TimedChanges& Changes() const { return m_changes; }

protected:
    bool SetAcqParms(std::string_view line, std::string& out) override;
    bool SetSineSignal(std::string_view line, std::string& out) override;
    bool SetPulseSignal(std::string_view line, std::string& out) override;
    // Drives every line through its geophone and lets go at the trigger.
    bool SetBounceSignal(std::string_view line, std::string& out) override;
    bool SetDrivenChannels(std::string_view line, std::string& out) override;
    bool AcquireTestRecord(std::string_view line, std::string& out) override;
    bool SetTerminationFlag(std::string_view line, std::string& out) override;
    bool SetAdcHighPassFilter(std::string_view line, std::string& out) override;
    bool SetConnectInput(std::string_view line, std::string& out) override;
    bool InitTestSystems() override;

    // The channels of the other kinds (aux, pilot, wacker) take this mode while the boards drive their outputs or
    // inputs; RestoreBoardTestModes gives them back. False when the boards did not take the channels.
    bool SetBoardTestModes(ChannelMode mode);
    bool RestoreBoardTestModes();

private:
    bool SendBlock(const TestBoardBlock& block);
    bool AcquireShots();
    void ResetBlock() { m_block = {}; }

    TestBoardBlock m_block;
    TimedChanges m_changes;
    bool m_signalOn = false;
    bool m_blockSent = false; // the boards hold a block of this run, which EndTest clears
    bool m_waitForRecord = true;
    std::function<bool(bool on)> m_lineTest; // the bounce test's phone-test switch
    std::vector<std::pair<int, ChannelMode>> m_changedModes;
    std::optional<int> m_savedPilot;
};
