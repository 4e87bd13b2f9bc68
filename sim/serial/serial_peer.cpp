#include "sim/serial/serial_peer.h"

#include "platform/settings.h"

#include <fmt/printf.h>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

SerialPeer::SerialPeer() : m_master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK))
{
    if (!m_master || grantpt(m_master.Get()) != 0 || unlockpt(m_master.Get()) != 0)
        throw std::runtime_error("No pseudo-terminal for the serial peer");
    std::array<char, 128> name{};
    if (ptsname_r(m_master.Get(), name.data(), name.size()) != 0)
        throw std::runtime_error("The pseudo-terminal has no name");
    m_device = name.data();
    m_slave = Descriptor(open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    termios raw{};
    if (!m_slave || tcgetattr(m_slave.Get(), &raw) != 0)
        throw std::runtime_error("The pseudo-terminal cannot be opened");
    // Until the program sets its own, bytes pass as they are and nothing is echoed back.
    cfmakeraw(&raw);
    tcsetattr(m_slave.Get(), TCSANOW, &raw);
}

SerialPeer::~SerialPeer()
{
    Stop();
}

void SerialPeer::Wire(int port) const
{
    TheSettings().Set("Ports", "COM" + std::to_string(port), m_device.string());
}

void SerialPeer::Send(std::string_view bytes)
{
    const std::lock_guard lock(m_sendMutex);
    while (!bytes.empty()) {
        const ssize_t written = write(m_master.Get(), bytes.data(), bytes.size());
        if (written > 0)
            bytes.remove_prefix(static_cast<std::size_t>(written));
        else if (written < 0 && errno != EAGAIN && errno != EINTR)
            return;
        else
            std::this_thread::sleep_for(1ms);
    }
}

void SerialPeer::Start()
{
    m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void SerialPeer::Stop()
{
    m_thread = {};
}

int SerialPeer::LineRate() const
{
    return LineRateOf(m_slave.Get());
}

std::size_t SerialPeer::Unread() const
{
    int waiting = 0;
    if (ioctl(m_slave.Get(), FIONREAD, &waiting) != 0)
        return 0;
    return static_cast<std::size_t>(waiting);
}

void SerialPeer::Run(std::stop_token stop)
{
    WakeUp wakeUp;
    const std::stop_callback wake(stop, [&] { wakeUp.Raise(); });
    std::array<char, 4096> bytes;
    while (!stop.stop_requested()) {
        if (WaitUntilReadable(m_master.Get(), wakeUp, TickPeriod()) == WaitResult::Ready) {
            const ssize_t count = read(m_master.Get(), bytes.data(), bytes.size());
            if (count > 0)
                Received({bytes.data(), static_cast<std::size_t>(count)});
            else
                std::this_thread::sleep_for(1ms); // nobody has the other side open
        }
        Tick();
    }
}

std::string NmeaChecksum(std::string_view body)
{
    unsigned char sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    return fmt::sprintf("%02X", sum);
}

std::string NmeaSentence(std::string_view body)
{
    return fmt::sprintf("$%s*%s\r\n", std::string(body), NmeaChecksum(body));
}

} // namespace sim
