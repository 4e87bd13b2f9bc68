#pragma once

#include "network/protocol/command_sender.h"
#include "platform/clock.h"

#include <atomic>

class CParams;
class LiveParams;

// The ACQPARAM commands: setting up, arming, triggering and releasing the acquisition on the boards. Each takes its
// values from the parameter set in force when it is called, holds the ACQPARAM lock for its whole run, and returns
// false after a line in the protocol log. Lines and boards count from 0.
class AcqParamCommands {
public:
    AcqParamCommands(CommandSender& sender, LiveParams& params);

    // The parameter block, then the saving mode. Switches off a filter that does not suit the sample rate, with a
    // message, and gives the boards the time they need to take the parameters in.
    [[nodiscard]] bool SetAcqs();
    // Starts a new stack: the boards forget what they hold, and so does the controller.
    [[nodiscard]] bool ClearAcqMemory();
    // `busy` comes back true while any board has not said that it is ready; the result is whether the boards were told.
    [[nodiscard]] bool Arm(bool arm, bool* busy = nullptr);
    [[nodiscard]] bool ManualTrigger();
    // When the last manual trigger left for the boards, after any command before it: the moment their record starts.
    Clock::time_point TriggerSentAt() const { return m_triggerSent; }
    [[nodiscard]] bool SetTriggerInput(bool enable);
    [[nodiscard]] bool SetTriggerSensitivity();
    [[nodiscard]] bool SetTriggerHoldoff();
    [[nodiscard]] bool SetAutoArm();
    [[nodiscard]] bool SetAutoSave();
    [[nodiscard]] bool SetNoiseRate();
    [[nodiscard]] bool Calibrate();
    [[nodiscard]] bool SetCalibrationMode();
    [[nodiscard]] bool SetTestRelay(std::uint32_t word);
    [[nodiscard]] bool ToggleTestRelay(bool invert);
    // A negative line or board addresses every board.
    [[nodiscard]] bool RunLineTest(int line, int board);
    [[nodiscard]] bool StopLineTest(int line, int board);
    [[nodiscard]] bool SetTestBoardParam(ByteSpan block, int line, int board);
    // -1 tells the boards to take the last shot out of their stack.
    [[nodiscard]] bool ProcessAllDataDone(int value);
    [[nodiscard]] bool GiveMeDataAgain();
    [[nodiscard]] bool AbortAcquisition();
    [[nodiscard]] bool StartEnablingMasterTriggerOut();
    [[nodiscard]] bool SetMasterTrigger();
    [[nodiscard]] bool SetKillChannels();
    [[nodiscard]] bool SetPreampGains();
    [[nodiscard]] bool SetFreezeChanls();
    [[nodiscard]] bool SetActiveChanls();
    [[nodiscard]] bool SetNoiseSuppression();

    // (line, board) of every board that has a recorded channel.
    std::vector<std::pair<int, int>> GetBoardsWithActiveChannels() const;
    [[nodiscard]] bool FreezeOneBoard(int line, int board, bool value);
    [[nodiscard]] bool FreezeAllBoards(bool value);

    bool LastArmState() const { return m_lastArm; }
    std::uint32_t TestRelayWord() const { return m_testRelays; }

    // Told when the boards are told to forget their stack, so that the controller forgets its side too.
    void SetOnMemoryCleared(std::function<void()> cleared) { m_onMemoryCleared = std::move(cleared); }
    // Told when the trigger input is switched, which makes the serial input stale.
    void SetOnTriggerInputSwitched(std::function<void()> switched) { m_onTriggerInputSwitched = std::move(switched); }

    // The boards, as (line, board), that stayed silent through every attempt of the last command.
    std::vector<std::pair<int, int>> Silent() const;

    // The board that fires the others: line and board number, from 0. Falls back on the first board, after a line in
    // the survey log, when the parameters name none that exists.
    std::pair<int, int> MasterTriggerBoard(const CParams& params) const;

    // The data blocks, which tests compare with what the boards take.
    static Bytes AcqParamBlock(const CParams& params, const CInitInfo& system);
    Bytes BoardChannelWords(std::uint32_t sub, const CParams& params, int line, int board, int firstSlot) const;

private:
    struct Texts;
    [[nodiscard]] bool Simple(const VqCommand& command, const Texts& texts, ByteSpan data = {});
    [[nodiscard]] bool ToAddressed(const VqCommand& command, const Texts& texts, int line, int board, ByteSpan data);
    [[nodiscard]] bool Triggering(const VqCommand& command, const Texts& texts, const char* errorLogBefore,
                                  const char* errorLogSuccess, const char* errorLogFailure);
    [[nodiscard]] bool PerBoard(const VqCommand& command, const Texts& texts,
                                const std::function<Bytes(const CParams&, int line, int board, int firstSlot)>& data);
    [[nodiscard]] bool PerBoardChannelWords(const VqCommand& command, const Texts& texts);

    CommandSender& m_sender;
    LineNetwork& m_network;
    LiveParams& m_params;
    std::atomic<bool> m_lastArm = false;
    std::atomic<std::uint32_t> m_testRelays = 0;
    std::atomic<Clock::time_point> m_triggerSent{};
    std::function<void()> m_onMemoryCleared;
    std::function<void()> m_onTriggerInputSwitched;
};
