#include "platform/serial_line.h"

#include "platform/settings.h"

#include <asm/termbits.h>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr std::string_view kPortTableKey = "Ports";

std::optional<tcflag_t> ControlFlags(const LineSettings& settings)
{
    static constexpr std::array<tcflag_t, 4> kSizes{CS5, CS6, CS7, CS8};
    static constexpr std::array<tcflag_t, 5> kParities{0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                                       PARENB | CMSPAR};
    const auto size = static_cast<std::size_t>(settings.byteSize) - 5;
    const auto parity = static_cast<std::size_t>(settings.parity);
    if (size >= kSizes.size() || parity >= kParities.size())
        return std::nullopt;
    // A UART has one switch for the long stop: one and a half bits after five data bits, else two.
    const tcflag_t stop = settings.stopBits == StopBits::One ? 0 : CSTOPB;
    return BOTHER | CREAD | CLOCAL | HUPCL | kSizes[size] | kParities[parity] | stop;
}

bool ApplyLineSettings(int descriptor, const LineSettings& settings)
{
    const auto flags = ControlFlags(settings);
    if (!flags) {
        errno = EINVAL;
        return false;
    }
    termios2 line{};
    line.c_iflag = INPCK | IGNBRK;
    line.c_cflag = *flags;
    line.c_ispeed = line.c_ospeed = static_cast<speed_t>(settings.baudRate);
    line.c_cc[VMIN] = 1;
    return ioctl(descriptor, TCSETS2, &line) == 0;
}

} // namespace

std::filesystem::path SerialDevicePath(int port)
{
    return TheSettings()
        .GetText(kPortTableKey, "COM" + std::to_string(port))
        .value_or("/dev/ttyS" + std::to_string(port - 1));
}

std::optional<std::filesystem::path> PrinterPortPath(std::string_view name)
{
    if (name.ends_with(':'))
        name.remove_suffix(1);
    if (name.size() < 4 || name.size() > 6)
        return std::nullopt;
    std::string kind(name.substr(0, 3));
    for (char& c : kind)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int number = 0;
    for (const char digit : name.substr(3)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    if (number < 1)
        return std::nullopt;
    if (kind == "COM")
        return SerialDevicePath(number);
    if (kind == "LPT")
        return std::filesystem::path(TheSettings()
                                         .GetText(kPortTableKey, "LPT" + std::to_string(number))
                                         .value_or("/dev/lp" + std::to_string(number - 1)));
    return std::nullopt;
}

Descriptor OpenSerialLine(const std::filesystem::path& device, const LineSettings& settings)
{
    Descriptor line(open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!line || flock(line.Get(), LOCK_EX | LOCK_NB) != 0 || !ApplyLineSettings(line.Get(), settings))
        return Descriptor();
    // Not every device has these lines.
    const int handshake = TIOCM_DTR | TIOCM_RTS;
    ioctl(line.Get(), TIOCMBIS, &handshake);
    ioctl(line.Get(), TCFLSH, TCIFLUSH);
    return line;
}

bool WriteSerialLine(int descriptor, std::string_view bytes, Clock::duration timeout)
{
    const auto deadline = Clock::Now() + timeout;
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(Clock::Real(deadline - Clock::Now()));
        if ((written < 0 && errno != EAGAIN && errno != EINTR) || left <= 0ms)
            return false;
        pollfd room{descriptor, POLLOUT, 0};
        poll(&room, 1, static_cast<int>(left.count()));
    }
    return true;
}

void DiscardSerialOutput(int descriptor)
{
    int waiting = 0;
    if (ioctl(descriptor, TIOCOUTQ, &waiting) == 0 && waiting > 0)
        ioctl(descriptor, TCFLSH, TCOFLUSH);
}
