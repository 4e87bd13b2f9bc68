#pragma once

#include "model/config/serial_settings.h"
#include "platform/serial_line.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One COM port. A thread of its own keeps the latest bytes received, each with the time at which it came, and any
// number of clients read them at their own pace. One thread opens and closes it; any may write.
class CSerial {
public:
    static constexpr int kSetUp = 1;
    static constexpr int kInvalidBaudRate = -14;
    static constexpr std::size_t kRingSize = 65536;

    CSerial() = default;
    ~CSerial() { Close(); }

    // For the next Open. Gives kSetUp, or the number of the error.
    int Setup(const SerialPortSettings& settings);
    // Keeps trying for about a second.
    [[nodiscard]] bool Open();
    // What the clients have not read is gone, and those that wait are woken.
    void Close();
    bool IsOpen() const { return m_open; }
    // Whether the last Open failed because another port holds the interrupt line.
    bool IsBusy() const { return m_busy; }
    // From 1.
    int PortNumber() const { return m_port; }

    // False when the port is closed, or the driver has not accepted all of it within a second.
    [[nodiscard]] bool Write(std::string_view bytes);
    [[nodiscard]] bool WriteByte(char byte) { return Write({&byte, 1}); }

private:
    friend class CSerialClient;

    struct Received {
        Clock::WallTime time;
        char byte;
    };

    void ReaderLoop(std::stop_token stop);
    void Store(std::string_view bytes);

    int m_port = 1;
    LineSettings m_line;
    bool m_busy = false;
    std::atomic<bool> m_open = false;

    std::mutex m_writeMutex;
    Descriptor m_device;

    // Positions count all the bytes ever received; those from m_oldest to m_end are in the ring.
    std::mutex m_ringMutex;
    std::condition_variable m_arrived;
    std::vector<Received> m_ring{kRingSize};
    std::uint64_t m_oldest = 0;
    std::uint64_t m_end = 0;
    std::uint64_t m_openedAt = 0;

    std::jthread m_reader;
};

struct TimedLine {
    std::string text;     // with its terminator
    Clock::WallTime time; // at which the terminator came
};

// Reads a port from the moment of its making. The port has to outlive it. Any thread.
//
// Lines come whole or not at all: one that is longer than the capacity, or whose beginning the ring no longer holds, is
// passed over. Zero bytes are left out.
class CSerialClient {
public:
    CSerialClient(CSerial& port, std::size_t capacity, char terminator);

    // Nothing when no whole line comes in time, or the port is closed.
    std::optional<std::string> ReadLine();
    std::optional<TimedLine> ReadTimedLine(Clock::duration timeout = 10ms);
    std::optional<char> ReadByte();
    // Discards all that has been received.
    void Flush();

private:
    const CSerial::Received* Next();
    std::optional<TimedLine> TakeLine();
    void RestartAt(std::uint64_t position);

    CSerial& m_port;
    const std::size_t m_capacity;
    const char m_terminator;

    // Under the port's ring mutex.
    std::uint64_t m_position = 0;
    std::string m_line;
    bool m_lineSpoiled = false;
};
