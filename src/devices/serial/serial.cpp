#include "devices/serial/serial.h"

#include "platform/process.h"

#include <cerrno>
#include <unistd.h>

namespace {

constexpr int kOpenAttempts = 101;
constexpr auto kOpenPause = 10ms;
constexpr auto kWriteTimeout = 1000ms;
constexpr auto kLineTimeout = 100ms;
constexpr auto kDeadDevicePause = 500ms;

} // namespace

int CSerial::Setup(const SerialPortSettings& settings)
{
    m_port = std::clamp(settings.m_nPort, 0, 254) + 1;
    if (settings.m_nBaudRateNdx < 0 || settings.m_nBaudRateNdx >= std::ssize(kBaudRates))
        return kInvalidBaudRate;
    m_line = {kBaudRates[settings.m_nBaudRateNdx], settings.m_nByteSize, Parity{settings.m_nParity},
              StopBits{settings.m_nStopBit}};
    return kSetUp;
}

bool CSerial::Open()
{
    Close();
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        Descriptor device = OpenSerialLine(SerialDevicePath(m_port), m_line);
        m_busy = !device && errno == EBUSY;
        if (device) {
            const std::lock_guard lock(m_writeMutex);
            m_device = std::move(device);
            m_open = true;
            m_reader = std::jthread([this](std::stop_token stop) { ReaderLoop(stop); });
            return true;
        }
        Clock::Sleep(kOpenPause);
    }
    return false;
}

void CSerial::Close()
{
    m_reader = {};
    {
        const std::lock_guard lock(m_ringMutex);
        m_open = false;
        m_oldest = m_openedAt = m_end;
    }
    m_arrived.notify_all();

    const std::lock_guard lock(m_writeMutex);
    if (m_device)
        DiscardSerialOutput(m_device.Get());
    m_device = Descriptor();
}

bool CSerial::Write(std::string_view bytes)
{
    const std::lock_guard lock(m_writeMutex);
    return m_device && WriteSerialLine(m_device.Get(), bytes, kWriteTimeout);
}

void CSerial::ReaderLoop(std::stop_token stop)
{
    SetUpThread("serial reader", ThreadPriority::TimeCritical);
    WakeUp wakeUp;
    const std::stop_callback wake(stop, [&] { wakeUp.Raise(); });

    std::array<char, 1024> bytes;
    while (!stop.stop_requested()) {
        if (WaitUntilReadable(m_device.Get(), wakeUp) != WaitResult::Ready)
            continue;
        const ssize_t count = read(m_device.Get(), bytes.data(), bytes.size());
        if (count > 0)
            Store({bytes.data(), static_cast<std::size_t>(count)});
        else if (count == 0 || (errno != EAGAIN && errno != EINTR))
            Clock::Sleep(kDeadDevicePause, stop); // an unplugged adapter is always readable
    }
}

void CSerial::Store(std::string_view bytes)
{
    const Clock::WallTime now = Clock::Wall();
    {
        const std::lock_guard lock(m_ringMutex);
        for (const char byte : bytes)
            m_ring[m_end++ % kRingSize] = {now, byte};
        if (m_end - m_oldest > kRingSize)
            m_oldest = m_end - kRingSize;
    }
    m_arrived.notify_all();
}

CSerialClient::CSerialClient(CSerial& port, std::size_t capacity, char terminator)
    : m_port(port), m_capacity(capacity), m_terminator(terminator)
{
    Flush();
}

std::optional<std::string> CSerialClient::ReadLine()
{
    auto line = ReadTimedLine(kLineTimeout);
    return line ? std::optional(std::move(line->text)) : std::nullopt;
}

std::optional<TimedLine> CSerialClient::ReadTimedLine(Clock::duration timeout)
{
    std::optional<TimedLine> line;
    std::unique_lock lock(m_port.m_ringMutex);
    m_port.m_arrived.wait_for(lock, Clock::Real(timeout), [&] {
        line = TakeLine();
        return line || !m_port.m_open;
    });
    return line;
}

std::optional<char> CSerialClient::ReadByte()
{
    const std::lock_guard lock(m_port.m_ringMutex);
    const CSerial::Received* next = Next();
    return next ? std::optional(next->byte) : std::nullopt;
}

void CSerialClient::Flush()
{
    const std::lock_guard lock(m_port.m_ringMutex);
    RestartAt(m_port.m_end);
}

void CSerialClient::RestartAt(std::uint64_t position)
{
    m_position = position;
    m_line.clear();
    m_lineSpoiled = false;
}

const CSerial::Received* CSerialClient::Next()
{
    if (m_position <= m_port.m_openedAt)
        RestartAt(m_port.m_openedAt);
    if (m_position < m_port.m_oldest) {
        m_position = m_port.m_oldest;
        m_lineSpoiled = true;
    }
    return m_position < m_port.m_end ? &m_port.m_ring[m_position++ % CSerial::kRingSize] : nullptr;
}

std::optional<TimedLine> CSerialClient::TakeLine()
{
    while (const CSerial::Received* next = Next()) {
        if (next->byte == '\0')
            continue;
        if (m_line.size() < m_capacity)
            m_line += next->byte;
        else
            m_lineSpoiled = true;
        if (next->byte != m_terminator)
            continue;
        std::string text = std::exchange(m_line, {});
        if (!std::exchange(m_lineSpoiled, false))
            return TimedLine{std::move(text), next->time};
    }
    return std::nullopt;
}
