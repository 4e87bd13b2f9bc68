#pragma once

#include "devices/serial/serial.h"

#include <array>
#include <memory>

class CInitInfo;
struct TriggerParams;

// An open port and its reader. Whoever holds one may go on using it after the operator has chosen another: it is
// closed then, and reads and writes fail.
struct SerialConnection {
    explicit SerialConnection(char terminator);

    CSerial port;
    CSerialClient client;
};

enum class PortUse { Input, Output, EventTrigger };

// Whether the advanced self trigger is in force and fires through the serial port.
bool TriggersThroughSerialPort(const TriggerParams& params);

// The uses that had a port when a test run took them all, to be given back afterwards; or, given back, those whose port
// did not open again.
struct TakenPorts {
    bool input = false;
    bool output = false;
    bool eventTrigger = false;

    bool Any() const { return input || output || eventTrigger; }
};

// The controller's ports. Uses that name the same COM port share one connection.
class SerialPorts {
public:
    explicit SerialPorts(CInitInfo& config) : m_config(config) {}

    // Any thread. Take the connection anew for each piece of work; it is null while the use has no port.
    std::shared_ptr<SerialConnection> Connection(PortUse use) const;
    [[nodiscard]] bool Write(PortUse use, std::string_view bytes) const;
    // As they were when last published.
    SerialInputSettings InputSettings() const;

    // The rest is for the GUI thread. Each tells the operator of its own failure.

    // At start-up, from the configuration. On failure that direction is switched off for this run.
    [[nodiscard]] bool OpenInput();
    [[nodiscard]] bool OpenOutput();

    // With the operator's new settings, which go into the configuration on success. A refusal leaves everything as it
    // was; a port that does not open leaves all that was to use it switched off.
    [[nodiscard]] bool ReopenInput(const SerialInputSettings& settings);
    [[nodiscard]] bool ReopenOutput(const SerialOutputSettings& settings);

    // Always COM1.
    [[nodiscard]] bool OpenEventTriggerSerialPort();
    void CloseEventTriggerSerialPort() { Release(PortUse::EventTrigger); }
    // Whichever of the two the parameters ask for.
    [[nodiscard]] bool FitEventTriggerPort(const TriggerParams& params);

    void CloseAll();
    // Every use lets go of its port, so that the test boxes may have whichever they are on. The configuration keeps
    // each use's settings.
    TakenPorts TakeAll();
    // Opens again, with the configuration's settings, what was taken, and tells the operator nothing: gives the uses
    // whose port did not open, which are switched off.
    TakenPorts GiveBack(const TakenPorts& taken);
    // After a change to the configuration's input settings that was made elsewhere.
    void PublishSettings();

private:
    enum class Failure { None, Setup, Busy, Open };

    Failure Connect(PortUse use, const SerialPortSettings& settings, char terminator);
    // Shares COM1 with the input or the output when either has it.
    [[nodiscard]] bool ConnectEventTrigger();
    void Assign(PortUse use, std::shared_ptr<SerialConnection> connection);
    void Release(PortUse use);
    bool IsOnPort(PortUse use, int portIndex) const;
    bool MayShareWithOutput(const SerialInputSettings& input) const;
    bool MayShareWithInput(const SerialOutputSettings& output);

    CInitInfo& m_config;
    mutable std::mutex m_mutex;
    std::array<std::shared_ptr<SerialConnection>, 3> m_connections;
    SerialInputSettings m_input;
};
