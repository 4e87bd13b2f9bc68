#pragma once

// The driver of scripts without an INTERNAL line: a chain of external test boxes on the test box serial port gives the
// test signal, and the first box's trigger line fires the boards.

#include "diagnostics/instrument_tests/boxes/test_box_chain.h"
#include "diagnostics/instrument_tests/test_driver.h"

class CTestBoxDriver : public CTestDriver {
public:
    CTestBoxDriver(TestRunHost& host, TestRunChoice choice);
    ~CTestBoxDriver() override;

    // Whenever the boxes were put in test mode, however the run ended, they go back to production mode first.
    void EndTest() override;

protected:
    bool SetSineSignal(std::string_view line, std::string& out) override;
    bool SetPulseSignal(std::string_view line, std::string& out) override;
    bool SetDrivenChannels(std::string_view line, std::string& out) override;
    bool SetAcqMode(std::string_view line, std::string& out) override;
    bool AcquireTestRecord(std::string_view line, std::string& out) override;
    bool HandleRemark(std::string_view line, std::string& out) override;
    bool InitTestSystems() override;
    void StartTest() override;
    bool FinishTests() override;
    void SetProductionMode() override;

private:
    enum class Shot { Data, TimedOut, Aborted, Failed };

    // The shots of one record: each group or box in turn when the boxes drive them one at a time, and the stack of
    // each. False after a failure; true after an abort too.
    bool AcquireRecord(std::string_view analysis);
    // One trigger through the first box and the record that follows it.
    Shot TriggerShot();
    // This shot is the last of the record, and is saved.
    bool IsLastUnit() const;
    bool SaveNextShot();
    bool SetAutoSave(bool on, std::string_view box, std::string_view log);
    // What holds the records before a shot that is saved: the files of its number, and the files on tape.
    struct StoredCopies {
        std::vector<std::filesystem::path> files;
        int tapeFiles = 0;
    };
    StoredCopies Stored();
    // A saved record that the boxes spoiled goes, and its number is taken again. False when the tape could not be
    // moved back over it.
    bool RemoveSpoiledRecord(const StoredCopies& before);
    std::vector<std::filesystem::path> RecordFilesOfNumber() const;

    // The next group of 12 channels or box, after `previous` (-1 for the first), is driven alone, and the boards
    // stack only its channels. -1 when none is left, which drives nothing more; nothing after a failure.
    std::optional<int> SelectNextBoardGroup(int previous);
    std::optional<int> SelectNextTestSystem(int previous);
    int NextTestableGroup(int previous) const;
    // The boards stack channels [first, end) only; all of them when `first` is negative.
    bool FreezeAllBut(int first, int end);
    // The drive of the last DRIVE step again, on every channel.
    void ReleaseSelection();
    bool SetSharedSignal(bool on);

    // The gain and phase analyses of a chain, again with one signal shared by every box.
    bool RunMultiSystemExtraTest();

    // The other uses of the serial ports get theirs back, after the boxes have let go of theirs.
    void GiveBackSerialPorts();

    std::unique_ptr<TestBoxChain> m_chain;
    bool m_signalOn = false;
    bool m_portsTaken = false;
    bool m_systemBySystem = false;
    int m_currentGroup = -1;
    int m_currentBox = -1;
    bool m_sharedSignalUsed = false;
    std::vector<std::string> m_remembered; // GAIN and PHASE lines of this test, for the extra test
    bool m_extraTestRunning = false;
};
