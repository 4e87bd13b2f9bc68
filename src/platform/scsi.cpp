#include "platform/scsi.h"

#include "platform/settings.h"

#include <fcntl.h>
#include <poll.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <tuple>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDeviceTableKey = "ScsiDevices";
constexpr std::size_t kSenseBytes = 32;

unsigned TimeoutMs(Clock::duration timeout)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::Real(timeout)).count();
    return static_cast<unsigned>(std::clamp<std::int64_t>(ms, 1, std::numeric_limits<int>::max()));
}

class SgIoTransport : public ScsiTransport {
public:
    explicit SgIoTransport(Descriptor device) : m_device(std::move(device)) {}

    ScsiResult Execute(const ScsiCommand& command) override
    {
        std::array<std::uint8_t, kSenseBytes> sense{};
        sg_io_hdr_t io{};
        io.interface_id = 'S';
        io.cmd_len = static_cast<unsigned char>(command.cdb.size());
        io.cmdp = const_cast<unsigned char*>(command.cdb.data());
        io.dxfer_direction = command.direction == ScsiDirection::In    ? SG_DXFER_FROM_DEV
                             : command.direction == ScsiDirection::Out ? SG_DXFER_TO_DEV
                                                                       : SG_DXFER_NONE;
        io.dxfer_len = command.direction == ScsiDirection::None ? 0 : static_cast<unsigned>(command.data.size());
        io.dxferp = command.direction == ScsiDirection::None ? nullptr : command.data.data();
        io.mx_sb_len = sense.size();
        io.sbp = sense.data();
        io.timeout = TimeoutMs(command.timeout);

        ScsiResult result;
        if (ioctl(m_device.Get(), SG_IO, &io) != 0) {
            result.transport =
                errno == ENODEV || errno == ENXIO ? ScsiResult::Transport::NoDevice : ScsiResult::Transport::Failed;
            return result;
        }
        if ((io.info & SG_INFO_OK_MASK) != SG_INFO_OK && io.host_status == 3 /* DID_TIME_OUT */) {
            result.transport = ScsiResult::Transport::TimedOut;
            return result;
        }
        result.status = io.status;
        result.hostStatus = static_cast<std::uint8_t>(io.host_status);
        result.residue = static_cast<std::size_t>(std::max(io.resid, 0));
        result.sense.assign(sense.begin(), sense.begin() + io.sb_len_wr);
        return result;
    }

private:
    Descriptor m_device;
};

bool SendAll(int socket, ByteSpan bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0 && errno != EINTR)
            return false;
        if (sent > 0)
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

enum class Received { Done, TimedOut, Failed };

Received ReceiveAll(int socket, std::span<std::uint8_t> bytes, Clock::time_point deadline)
{
    while (!bytes.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::Real(deadline - Clock::Now()));
        if (left <= 0ms)
            return Received::TimedOut;
        pollfd ready{.fd = socket, .events = POLLIN, .revents = 0};
        const int polled = poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
        if (polled < 0 && errno != EINTR)
            return Received::Failed;
        if (polled <= 0)
            continue;
        const ssize_t got = recv(socket, bytes.data(), bytes.size(), 0);
        if (got == 0 || (got < 0 && errno != EINTR))
            return Received::Failed;
        if (got > 0)
            bytes = bytes.subspan(static_cast<std::size_t>(got));
    }
    return Received::Done;
}

class SocketTransport : public ScsiTransport {
public:
    explicit SocketTransport(Descriptor socket) : m_socket(std::move(socket)) {}

    ScsiResult Execute(const ScsiCommand& command) override
    {
        using namespace ScsiFrame;
        ScsiResult result;
        result.transport = ScsiResult::Transport::Failed;
        if (!m_socket || command.cdb.size() > kMaxCdb || command.data.size() > kMaxData)
            return result;

        const bool out = command.direction == ScsiDirection::Out;
        const auto length =
            static_cast<std::uint32_t>(command.direction == ScsiDirection::None ? 0 : command.data.size());
        ByteWriter request(std::endian::little);
        request.Append(kMagic)
            .U32(static_cast<std::uint32_t>(command.cdb.size()))
            .U32(static_cast<std::uint32_t>(command.direction))
            .U32(length)
            .U32(TimeoutMs(command.timeout))
            .Append(command.cdb);
        if (out)
            request.Append(command.data.first(length));
        if (!SendAll(m_socket.Get(), request.Data()))
            return Drop(result);

        // The device gets a little longer than the command, so that its own time-out is the one reported.
        const auto deadline = Clock::Now() + command.timeout + 5s;
        std::array<std::uint8_t, kAnswerHeader> answer{};
        const Received got = ReceiveAll(m_socket.Get(), answer, deadline);
        if (got != Received::Done) {
            result.transport = got == Received::TimedOut ? ScsiResult::Transport::TimedOut : result.transport;
            return Drop(result);
        }
        ByteReader in(answer, std::endian::little);
        result.status = in.U8();
        result.hostStatus = in.U8();
        in.Skip(2);
        const std::uint32_t senseLength = in.U32();
        const std::uint32_t residue = in.U32();
        const std::uint32_t dataLength = in.U32();
        if (senseLength > kMaxSense || dataLength > (out ? 0 : length) || residue > length)
            return Drop(result);
        result.sense.resize(senseLength);
        if (ReceiveAll(m_socket.Get(), result.sense, deadline) != Received::Done ||
            ReceiveAll(m_socket.Get(), command.data.first(dataLength), deadline) != Received::Done)
            return Drop(result);
        result.residue = residue;
        result.transport = ScsiResult::Transport::Done;
        return result;
    }

private:
    // After a broken exchange the stream is out of step: the device is gone until it is opened again.
    ScsiResult& Drop(ScsiResult& result)
    {
        m_socket = Descriptor();
        return result;
    }

    Descriptor m_socket;
};

std::optional<int> ReadNumber(const fs::path& file)
{
    std::ifstream in(file);
    int value = 0;
    if (in >> value)
        return value;
    return std::nullopt;
}

} // namespace

std::unique_ptr<ScsiTransport> OpenScsiDevice(const fs::path& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return nullptr;
    if (S_ISSOCK(info.st_mode)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = path.string();
        if (text.size() >= sizeof(address.sun_path))
            return nullptr;
        std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
        Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!socket || connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            return nullptr;
        return std::make_unique<SocketTransport>(std::move(socket));
    }
    if (!S_ISCHR(info.st_mode))
        return nullptr;
    Descriptor device(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    int version = 0;
    if (!device || ioctl(device.Get(), SG_GET_VERSION_NUM, &version) != 0 || version < 30000)
        return nullptr;
    return std::make_unique<SgIoTransport>(std::move(device));
}

std::vector<ScsiDeviceEntry> ListScsiDevices()
{
    std::vector<ScsiDeviceEntry> devices;
    Settings& settings = TheSettings();
    for (const std::string& name : settings.Names(kDeviceTableKey)) {
        int host = 0, target = 0;
        const auto path = settings.GetText(kDeviceTableKey, name);
        if (path && std::sscanf(name.c_str(), "%d:%d", &host, &target) == 2)
            devices.push_back({*path, host, target, -1});
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/class/scsi_generic", error)) {
        const fs::path device = entry.path() / "device";
        const auto type = ReadNumber(device / "type");
        // The folder that the device link points to is named host:channel:target:lun.
        const std::string address = fs::canonical(device, error).filename().string();
        int host = 0, channel = 0, target = 0, lun = 0;
        if (!type || std::sscanf(address.c_str(), "%d:%d:%d:%d", &host, &channel, &target, &lun) != 4)
            continue;
        devices.push_back({fs::path("/dev") / entry.path().filename(), host, target, *type});
    }
    std::ranges::sort(devices, [](const auto& a, const auto& b) {
        return std::tie(a.host, a.target, a.path) < std::tie(b.host, b.target, b.path);
    });
    return devices;
}
