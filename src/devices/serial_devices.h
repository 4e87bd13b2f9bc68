#pragma once

#include "devices/alarms/quillane_alarm.h"
#include "devices/debugger/serial_debugger.h"
#include "devices/external_parameter.h"
#include "devices/serial/serial_ports.h"
#include "devices/strings/shot_strings.h"
#include "devices/triggers/self_trigger.h"

// Everything that hangs on the serial ports or watches the recording:
//
//     Ports()       the serial input (GPS, navigation, counter box; the alarm box hangs on it too), the serial output
//                   and the event trigger's COM1, each a connection that uses of one COM port share
//     Alarm()       the watchdog of unattended recording, with the alarm box's heartbeat
//     Debugger()    the serial string and trigger test generator
//     the strings matched to shots, the external parameter file and the self trigger, through the calls below
//
// Its life in the controller:
//
//     start-up          LoadExternalParameters(); OpenSerialPorts() of dialogs/devices, which offers the dialog of a
//                       port that does not open; Debugger().ReadSerialAndTriggerDebuggerFromRegistry()
//     survey opened     OnSurveyLoaded(), then Alarm().Start()
//     after the pause   Debugger().StartSerialTestTimer() with the manual trigger
//     each shot         GetSerialInputStrings(), WriteSerialOutput(), Alarm().CountShot() and CountBadShot()
//     each noise block  CheckSelfTrigger(), under no lock of the caller's
//     a box alarm       silences the heartbeat by itself, while the watchdog runs
//     shut-down         Debugger().StopSerialTestTimer(), Alarm().Stop(), Ports().CloseAll()
//
// What it is given has to outlive it.
class SerialDevices {
public:
    // Opens no port and starts no thread.
    SerialDevices(CInitInfo& config, LiveParams& params, SideLogs& sideLogs);

    CInitInfo& Config() const { return m_config; }
    LiveParams& Params() const { return m_params; }
    SerialPorts& Ports() { return m_ports; }
    CQuillaneAlarm& Alarm() { return m_alarm; }
    SerialAndTriggerDebugger& Debugger() { return m_debugger; }

    // GUI thread.

    // Before the acquisition starts. False when there is no such file or it is unusable.
    [[nodiscard]] bool LoadExternalParameters();
    // A survey's parameters settle some serial options, and say whether the event trigger needs its port.
    void OnSurveyLoaded();

    // The shot worker's thread.

    // The string that belongs to a shot triggered at that second of the local day.
    std::optional<std::string> GetSerialInputStrings(int fileNumber, double triggerSecondOfDay);
    void FlushSerialInput();
    [[nodiscard]] bool WriteSerialOutput(std::string_view text);
    const CExternalParameter& ExternalParameters() const { return m_externalParameters; }

    // Any thread.

    // With each block of noise. True when it fired a shot.
    bool CheckSelfTrigger(const SelfTriggerInput& input);
    // The next check starts afresh.
    void RestartSelfTrigger();

private:
    CInitInfo& m_config;
    LiveParams& m_params;
    SerialPorts m_ports;
    CQuillaneAlarm m_alarm;
    SerialAndTriggerDebugger m_debugger;
    ShotStrings m_strings;
    CExternalParameter m_externalParameters;

    std::mutex m_selfTriggerMutex;
    std::unique_ptr<CSelfTrigger> m_selfTrigger;
    std::atomic<bool> m_restartSelfTrigger = false;
};
