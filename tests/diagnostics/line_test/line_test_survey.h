#pragma once

// The survey as the line test sees it: its parameters live here, and the boards note what they are told.

#include "diagnostics/line_test/line_test_run.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"

#include <atomic>
#include <fmt/printf.h>
#include <mutex>
#include <set>

using namespace std::chrono_literals;

// The boards note what they are told; those named in `failing` refuse.
class NotingBoards final : public TestBoards {
public:
    bool SetAcqs() override { return Note("SetAcqs"); }
    bool SetActiveChanls() override { return Note("SetActiveChanls"); }
    bool ClearAcqMemory() override { return Note("ClearAcqMemory"); }
    bool SetPreampGains() override { return Note("SetPreampGains"); }
    bool SetAutoSave() override { return Note("SetAutoSave"); }
    bool SetAutoArm() override { return Note("SetAutoArm"); }
    bool SetTriggerHoldoff() override { return Note("SetTriggerHoldoff"); }
    bool SetTriggerSensitivity() override { return Note("SetTriggerSensitivity"); }
    bool SetNoiseSuppression() override { return Note("SetNoiseSuppression"); }
    bool SetFreezeChanls() override { return Note("SetFreezeChanls"); }
    bool SetTestBoardParam(ByteSpan block) override
    {
        {
            const std::scoped_lock lock(mutex);
            blocks.emplace_back(block.begin(), block.end());
        }
        return Note("SetTestBoardParam");
    }
    bool SetTestRelay(std::uint32_t) override { return Note("SetTestRelay"); }
    bool RestoreTestRelay() override { return Note("RestoreTestRelay"); }
    bool SetTestBoardParamTo(ByteSpan block, int line, int board) override
    {
        {
            const std::scoped_lock lock(mutex);
            blocks.emplace_back(block.begin(), block.end());
        }
        return Note(fmt::sprintf("SetTestBoardParamTo %d %d", line, board));
    }
    bool SetPhoneTest(bool on, int line, int board) override
    {
        return Note(fmt::sprintf("SetPhoneTest %d %d %d", on, line, board));
    }

    std::vector<std::string> Calls()
    {
        const std::scoped_lock lock(mutex);
        return calls;
    }
    std::vector<Bytes> Blocks()
    {
        const std::scoped_lock lock(mutex);
        return blocks;
    }
    std::function<void(const std::string&)> onCall;
    std::set<std::string> failing;
    std::vector<std::string> unanswered; // what the boards that stayed silent are named by

    std::vector<std::string> Unanswered() override { return unanswered; }

private:
    bool Note(const std::string& call)
    {
        {
            const std::scoped_lock lock(mutex);
            calls.push_back(call);
        }
        if (onCall)
            onCall(call);
        return !failing.contains(call);
    }
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<Bytes> blocks; // every test-board block, as sent
};

class Survey final : public TestRunHost {
public:
    Survey()
    {
        live.Live().Initialize(2000, 24, system);
        live.Live().m_nRecordLen = 2000;
        live.Live().m_nDelay = 0;
        live.Live().m_bAutoSave = true;
        live.Publish();
        boards.onCall = [this](const std::string& call) {
            if (call == "SetAcqs")
                sent.push_back(*live.Snapshot());
        };
    }
    void ChangeParams(const std::function<void(CParams&)>& change) override
    {
        const std::scoped_lock lock(mutex);
        change(live.Live());
        live.Publish();
    }
    ParamsSnapshot Params() const override { return live.Snapshot(); }
    const CInitInfo& Config() const override { return system; }
    TestBoards& Boards() override { return boards; }
    std::optional<Clock::time_point> ManualShot() override
    {
        ++shots;
        if (onShot)
            onShot();
        return Clock::Now();
    }
    bool Arm() override { return true; }
    bool IsArmed() override { return false; }
    bool Disarm() override { return true; }
    bool AcquisitionBusy() override { return false; }
    void ClearCurrentRecord() override {}
    void ApplyStorageSettings() override {}
    void RefreshParameterDisplay() override {}
    void TakeSerialPorts() override {}
    TakenPorts GiveBackSerialPorts() override { return {}; }

    CInitInfo system;
    LiveParams live;
    NotingBoards boards;
    std::vector<CParams> sent; // the parameters at each SetAcqs
    std::atomic<int> shots = 0;
    std::function<void()> onShot;
    std::mutex mutex;
};

struct Told {
    std::vector<std::string> boxes;
    std::vector<bool> phoneTest;
    std::mutex mutex;
};

inline LineTestRun::Services ServicesOf(Survey& survey, Told& told)
{
    return {.host = survey,
            .phoneTest =
                [&told](bool on) {
                    const std::scoped_lock lock(told.mutex);
                    told.phoneTest.push_back(on);
                    return true;
                },
            .notify =
                [&told](const std::string& box, const std::string&) {
                    const std::scoped_lock lock(told.mutex);
                    told.boxes.push_back(box);
                },
            .pause = 10ms};
}
