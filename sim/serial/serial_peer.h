#pragma once

#include "platform/descriptor.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace sim {

// The far end of a serial cable: the master side of a pseudo-terminal. The program opens `Device()` as it would a
// COM port, and cannot tell the difference, but that a pty has no DTR and ignores parity and speed.
class SerialPeer {
public:
    SerialPeer();
    virtual ~SerialPeer();
    SerialPeer(const SerialPeer&) = delete;
    SerialPeer& operator=(const SerialPeer&) = delete;

    const std::filesystem::path& Device() const { return m_device; }
    // Points COMn of the settings' port table at this device.
    void Wire(int port) const;

    // Sends at once, whole, from any thread.
    void Send(std::string_view bytes);
    // How many of the bytes sent the program has yet to read from its side of the line.
    std::size_t Unread() const;

protected:
    // Starts the thread that hands over what the program sends. The derived class calls it last in its constructor,
    // and `Stop` first in its destructor.
    void Start();
    void Stop();

    // The speed, in baud, that the program last set on its side of the line; 0 when it cannot be read. A real line
    // carries only what both ends agree on, so a peer with a fixed rate hears nothing at any other.
    int LineRate() const;

    // On the peer's thread, for each piece that arrives.
    virtual void Received(std::string_view bytes) = 0;
    // On the peer's thread, after each wait of at most `TickPeriod()`.
    virtual void Tick() {}
    virtual Clock::duration TickPeriod() const { return 10ms; }

private:
    void Run(std::stop_token stop);

    Descriptor m_master;
    // Held open so that the master never sees a hang-up while the program has closed its side.
    Descriptor m_slave;
    std::filesystem::path m_device;
    std::mutex m_sendMutex;
    std::jthread m_thread;
};

// The speed of a terminal line in baud, however it was set; 0 when it cannot be read.
int LineRateOf(int descriptor);

// The checksum of an NMEA sentence: the exclusive or of the bytes between '$' and '*'.
std::string NmeaChecksum(std::string_view body);
// "$" + body + "*" + checksum + CR LF.
std::string NmeaSentence(std::string_view body);

} // namespace sim
