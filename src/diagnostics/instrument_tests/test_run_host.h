#pragma once

// What a test run needs of the survey and the main frame. The survey serves it on the GUI thread; the auto-test thread
// calls it and waits for each answer, so the calls must not be made while the GUI thread waits for that thread.

#include "devices/serial/serial_ports.h"
#include "model/params/live_params.h"
#include "platform/bytes.h"
#include "platform/clock.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CInitInfo;

// The board commands of a run. Each takes its values from the parameters published last, and gives false when a board
// did not take it.
class TestBoards {
public:
    virtual ~TestBoards() = default;

    virtual bool SetAcqs() = 0;
    virtual bool SetActiveChanls() = 0;
    virtual bool ClearAcqMemory() = 0;
    virtual bool SetPreampGains() = 0;
    virtual bool SetAutoSave() = 0;
    virtual bool SetAutoArm() = 0;
    virtual bool SetTriggerHoldoff() = 0;
    virtual bool SetTriggerSensitivity() = 0;
    virtual bool SetNoiseSuppression() = 0;
    virtual bool SetFreezeChanls() = 0;
    // To every board of every line.
    virtual bool SetTestBoardParam(ByteSpan block) = 0;
    // The termination relays: a word for this step, and the word that the boards keep for production.
    virtual bool SetTestRelay(std::uint32_t word) = 0;
    virtual bool RestoreTestRelay() = 0;
    // To one board: its line and its place on the line, both from 0.
    virtual bool SetTestBoardParamTo(ByteSpan block, int line, int board) = 0;
    // Switches one board's lines into the phone test, or out of it.
    virtual bool SetPhoneTest(bool on, int line, int board) = 0;

    // The boards that stayed silent through every attempt of the last command, a text for each line as the status
    // page names them ("NO ANSWER FROM LINE 2"); empty when every board answered.
    virtual std::vector<std::string> Unanswered() { return {}; }
};

// A refused command's text, followed by the boards that did not answer it, one line each.
inline std::string WithUnanswered(std::string text, TestBoards& boards)
{
    for (const std::string& silence : boards.Unanswered())
        text += "\n" + silence;
    return text;
}

// The survey's tape drives, as a run stores its records on them: the chosen drive, or in dual mode the pair.
class TestTapes {
public:
    virtual ~TestTapes() = default;

    virtual bool IsDualMode() const = 0;
    // The drives could take a file now; when none is chosen, one that could be is chosen.
    virtual bool IsReady() = 0;
    virtual bool Rewind() = 0;
    // Asks the operator for a blank tape until the drives take one; false when none came.
    virtual bool PromptForTape(const std::function<void(const std::string&)>& status) = 0;
    // Records wait for the tape, or one is being written.
    virtual bool IsBusy() = 0;
    // Files written on tape since the program started.
    virtual int FilesWritten() const = 0;
    // The tapes stand where the file written last began, so that the next write goes over it.
    virtual bool BackOverLastFile() = 0;
    virtual void Eject() = 0;
};

class TestRunHost {
public:
    virtual ~TestRunHost() = default;

    // Runs `change` on the live parameters and publishes them, so that the board command that follows takes them.
    virtual void ChangeParams(const std::function<void(CParams&)>& change) = 0;
    virtual ParamsSnapshot Params() const = 0;
    virtual const CInitInfo& Config() const = 0;
    virtual TestBoards& Boards() = 0;

    // One shot by hand: arms if needed, waits a second, triggers, and disarms again if it armed. The moment of the
    // trigger, from which the signal's timed changes count; nothing when the boards did not take it.
    virtual std::optional<Clock::time_point> ManualShot() = 0;
    // Arms the boards for a shot that something else triggers; false when they did not take it.
    virtual bool Arm() = 0;
    virtual bool IsArmed() = 0;
    virtual bool Disarm() = 0;
    // A shot is under way or the boards are busy with one.
    virtual bool AcquisitionBusy() = 0;
    // The survey lets go of its current record, and counts its stack from 0 again.
    virtual void ClearCurrentRecord() = 0;
    // The storage switches and data folder of the live parameters go to the media manager.
    virtual void ApplyStorageSettings() = 0;
    // The frame shows the parameters in force (its command 32924).
    virtual void RefreshParameterDisplay() = 0;
    // The serial input and output and the event trigger give up their ports for the test boxes, and get them back
    // when the run ends; the uses whose port did not open again are given.
    virtual void TakeSerialPorts() = 0;
    virtual TakenPorts GiveBackSerialPorts() = 0;
    // Null without tape support.
    virtual TestTapes* Tapes() { return nullptr; }
};
