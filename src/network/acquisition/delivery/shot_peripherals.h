#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CExternalParameter;
class CParams;

// Where the tape stands, for the serial output string.
struct TapePosition {
    int fileNumber = 0;
    int scsiId = -1; // -1 while no drive is selected
};

// What the road of a shot asks of the serial devices and the alarm watchdog. The application hands in the real ones;
// tests give their own.
class ShotPeripherals {
public:
    virtual ~ShotPeripherals() = default;

    // The serial input string that belongs to the shot, if one came.
    virtual std::optional<std::string> ReadSerialInput(int fileNumber, double triggerSecondOfDay) = 0;
    // The external parameter file, with the texts of every record and the moment from which it counts the shots'
    // times; null without one.
    virtual const CExternalParameter* ExternalParameters() const { return nullptr; }
    // Drops what the input port has read and nobody has taken.
    virtual void FlushSerialInput() = 0;
    // Whether shot records are to be described on the serial output port, and the string to do it.
    virtual bool HasSerialOutput() const = 0;
    virtual void WriteSerialOutput(std::string_view text) = 0;

    virtual TapePosition CurrentTape() const = 0;

    // The instrument and noise tests: whether one runs, and that it has its record (or, with saving off, its shot).
    virtual bool TestRunning() const = 0;
    virtual void TestRecordTaken() = 0;
    // An instrument, geophone or line test run, or the line bounce test: their records are no shots of the survey,
    // and stay out of its noise, trigger and gather windows and their files.
    virtual bool TakingTestRecords() const { return false; }

    // The software self trigger, with each block of noise of every channel: true when it fired the boards through
    // `fire`. Restarting makes it forget the blocks it has seen. Port threads.
    virtual bool CheckSelfTrigger(std::span<const float> /*block*/, const CParams& /*params*/, bool /*armed*/,
                                  std::function<bool()> /*fire*/)
    {
        return false;
    }
    virtual void RestartSelfTrigger() {}

    // The alarm watchdog's counts.
    virtual void CountShot() = 0;
    virtual void CountBadShot() = 0;
};
