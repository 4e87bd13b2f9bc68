#pragma once

// The driver of scripts that contain an INTERNAL line: the acquisition units' oscillator boards give the test signal.
// Each signal setting is a block (test_board_block.h) that goes to every board before each shot; a sine may be switched
// on and off at fixed times after the trigger.

#include "diagnostics/instrument_tests/test_driver.h"
#include "diagnostics/instrument_tests/timed_changes.h"

#include <memory>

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
    // Board by board, each board alone is driven and shot while the others are frozen.
    BounceShot AcquireBounceRecord(bool boardByBoard = false);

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
    bool StoreTestBoardParams(std::string_view line, std::string& out) override;
    bool SetBoardByBoard(std::string_view line, std::string& out) override;
    bool InitTestSystems() override;

    // One record stacked from a shot per board: each board is driven and shot while every other board is frozen, and
    // a last shot with all of them frozen completes the stack. `wait` waits for the record to come in.
    bool AcquireBoardByBoard(bool wait);

    // The channels of the other kinds (aux, pilot, wacker) take this mode while the boards drive their outputs or
    // inputs; RestoreBoardTestModes gives them back. False when the boards did not take the channels.
    bool SetBoardTestModes(ChannelMode mode);
    bool RestoreBoardTestModes();

private:
    struct Board {
        int line = 0, board = 0; // the address, from 0
        int first = 0, end = 0;  // its system channels, from 0
    };
    // The boards that have an active channel.
    std::vector<Board> ActiveBoards() const;
    // Every channel but those of `shot` is frozen; none is without one.
    bool FreezeAllBut(const std::optional<Board>& shot);
    bool ShootBoardByBoard(const std::vector<Board>& boards, std::chrono::milliseconds pause);
    bool SendBoardBlocks(const Board& board);
    bool SendBlock(const TestBoardBlock& block);
    bool SendBlockTo(const TestBoardBlock& block, const Board& board);
    bool AcquireShots();
    void ResetBlock() { m_block = {}; }

    TestBoardBlock m_block;
    // STORE_TESTBOARD_PARAMS: board by board, the board shot gets the active block and all others the passive one.
    std::optional<TestBoardBlock> m_activeBlock, m_passiveBlock;
    // The survey's stacking as board by board acquisition found it; given back after the record, or at the end of an
    // interactive bounce test, whose window takes the records.
    struct StackSettings;
    std::unique_ptr<StackSettings> m_savedStack;
    bool RestoreStackSettings();
    TimedChanges m_changes;
    bool m_signalOn = false;
    bool m_blockSent = false; // the boards hold a block of this run, which EndTest clears
    bool m_waitForRecord = true;
    std::function<bool(bool on)> m_lineTest; // the bounce test's phone-test switch
    std::vector<std::pair<int, ChannelMode>> m_changedModes;
    std::optional<int> m_savedPilot;
};
