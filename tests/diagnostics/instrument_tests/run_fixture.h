#pragma once

// A run without the survey: the parameters live here, the boards note what they are told, and the frame stands in.

#include "diagnostics/instrument_tests/test_board_block.h"
#include "diagnostics/instrument_tests/test_board_driver.h"
#include "model/config/init_info.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>
#include <mutex>
#include <set>

// A letter for each channel of the parameters: D data, . inactive, A aux, P pilot.
std::string Modes(const CParams& params);

struct SentBlock {
    TestBoardBlock block;
    std::optional<double> msAfterTrigger; // none before the first trigger
};

class FakeBoards final : public TestBoards {
public:
    bool SetAcqs() override { return Note("SetAcqs"); }
    bool SetActiveChanls() override;
    bool ClearAcqMemory() override { return Note("ClearAcqMemory"); }
    bool SetPreampGains() override { return Note("SetPreampGains"); }
    bool SetAutoSave() override { return Note("SetAutoSave"); }
    bool SetAutoArm() override { return Note("SetAutoArm"); }
    bool SetTriggerHoldoff() override { return Note("SetTriggerHoldoff"); }
    bool SetTriggerSensitivity() override { return Note("SetTriggerSensitivity"); }
    bool SetNoiseSuppression() override { return Note("SetNoiseSuppression"); }
    bool SetFreezeChanls() override { return Note("SetFreezeChanls"); }
    bool SetTestBoardParam(ByteSpan block) override;
    bool SetTestRelay(std::uint32_t word) override;
    bool RestoreTestRelay() override { return Note("RestoreTestRelay"); }
    // Noted as "SetTestBoardParamTo line board"; the block goes with the others.
    bool SetTestBoardParamTo(ByteSpan block, int line, int board) override;
    bool SetPhoneTest(bool on, int line, int board) override;

    std::vector<SentBlock> Blocks();
    std::vector<std::string> Calls();

    std::mutex mutex;
    std::set<std::string> failing;       // these commands are refused
    std::vector<std::string> unanswered; // what the boards that stayed silent are named by
    std::vector<std::string> Unanswered() override { return unanswered; }
    int blocksRefusedFrom = -1; // the block of that number, counted from 0, and all after it, are refused
    std::optional<Clock::time_point> trigger;
    std::function<std::string()> activeChannels; // what the boards were told at each SetActiveChanls
    std::vector<std::string> activeSent;
    std::vector<std::uint32_t> relayWords;
    // Each block as the boards take it: to one board, or with line and board -1 to every board.
    std::function<void(const TestBoardBlock&, int line, int board)> onBlock;

private:
    bool Note(const std::string& call);
    bool Take(ByteSpan bytes);

    std::vector<std::string> m_calls;
    std::vector<SentBlock> m_blocks;
};

class FakeHost final : public TestRunHost {
public:
    FakeHost();
    // A line of this many boards of 8 channels.
    void Resize(int boards);

    void ChangeParams(const std::function<void(CParams&)>& change) override;
    ParamsSnapshot Params() const override { return live.Snapshot(); }
    const CInitInfo& Config() const override { return system; }
    TestBoards& Boards() override { return boards; }
    std::optional<Clock::time_point> ManualShot() override;
    bool Arm() override
    {
        ++arms;
        return true;
    }
    bool IsArmed() override { return false; }
    bool Disarm() override { return true; }
    bool AcquisitionBusy() override { return false; }
    void ClearCurrentRecord() override { ++cleared; }
    void ApplyStorageSettings() override { storage.push_back(live.Snapshot()->m_DiskPath); }
    void RefreshParameterDisplay() override
    {
        if (onRefresh)
            onRefresh();
    }
    void TakeSerialPorts() override { ++portsTaken; }
    TakenPorts GiveBackSerialPorts() override
    {
        ++portsGivenBack;
        return portsNotReopened;
    }
    TestTapes* Tapes() override { return tapes; }

    CInitInfo system;
    LiveParams live;
    FakeBoards boards;
    CTestDriver* driver = nullptr;
    bool recordsArrive = true;
    std::function<void()> onShot;
    std::function<void()> onRefresh;
    TestTapes* tapes = nullptr;
    int shots = 0;
    int arms = 0;
    int cleared = 0;
    int portsTaken = 0;
    int portsGivenBack = 0;
    TakenPorts portsNotReopened;
    std::vector<std::string> storage;
    std::mutex mutex;
};

// A script file in the test's home, and a run of its selected tests.
class RunTest : public testing::Test {
protected:
    RunTest();
    ~RunTest() override;

    std::filesystem::path WriteScript(const std::string& text);
    // All the tests of the script are selected.
    std::unique_ptr<CTestBoardDriver> MakeDriver(const std::filesystem::path& script, bool lastTestOnly = false,
                                                 TestRunMode mode = TestRunMode::Instrument);
    std::string AnalysisScript() const;

    FakeFrame frame;
    FakeHost host;
};
