#include "platform/descriptor.h"
#include "sim/tape/tape_drive_sim.h"

#include <fmt/format.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t g_nextTapeInserted = 0;

void OnInsertTape(int)
{
    g_nextTapeInserted = 1;
}

constexpr std::string_view kUsage = R"(A tape drive whose tape is a file, served on a local socket.

tapesim --tape FILE --socket PATH [--capacity-mb N] [--delay-ms N] [--fail OPCODE:AFTER:KEY]... [--next-tape FILE]

The controller reaches it when its settings key "ScsiDevices" names the socket, such as "0:5"="PATH". It prints
"ready" once it listens, and serves one connection at a time until it is stopped. With --next-tape, SIGUSR1 is the
operator's hand: once the tape has been unloaded, the next command finds FILE in the drive.
)";

bool ReadAll(int socket, std::span<std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t got = recv(socket, bytes.data(), bytes.size(), 0);
        if (got <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(got));
    }
    return true;
}

bool WriteAll(int socket, ByteSpan bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

// One exchange of the framing in platform/scsi.h. False when the connection is over or out of step.
bool ServeCommand(int socket, SimulatedTapeDrive& drive, const std::string& nextTape)
{
    using namespace ScsiFrame;
    std::array<std::uint8_t, kRequestHeader> header{};
    if (!ReadAll(socket, header))
        return false;
    ByteReader in(header, std::endian::little);
    if (!std::ranges::equal(in.Take(4), kMagic))
        return false;
    const std::uint32_t cdbLength = in.U32();
    const auto direction = static_cast<ScsiDirection>(in.U32());
    const std::uint32_t dataLength = in.U32();
    const std::uint32_t timeoutMs = in.U32();
    if (cdbLength == 0 || cdbLength > kMaxCdb || dataLength > kMaxData || direction > ScsiDirection::Out)
        return false;
    Bytes cdb(cdbLength);
    Bytes data(dataLength);
    if (!ReadAll(socket, cdb) || (direction == ScsiDirection::Out && !ReadAll(socket, data)))
        return false;

    if (g_nextTapeInserted && !nextTape.empty() && !drive.HasTape()) {
        g_nextTapeInserted = 0;
        drive.LoadTapeFile(nextTape);
    }
    const ScsiResult result = drive.Execute({cdb, direction, data, std::chrono::milliseconds(timeoutMs)});
    const std::size_t returned =
        direction == ScsiDirection::In ? dataLength - std::min<std::size_t>(result.residue, dataLength) : 0;
    const std::size_t senseLength = std::min(result.sense.size(), kMaxSense);
    ByteWriter answer(std::endian::little);
    answer.U8(result.status).U8(result.hostStatus).U16(0);
    answer.U32(static_cast<std::uint32_t>(senseLength)).U32(static_cast<std::uint32_t>(result.residue));
    answer.U32(static_cast<std::uint32_t>(returned));
    answer.Append(ByteSpan(result.sense).first(senseLength)).Append(ByteSpan(data).first(returned));
    return WriteAll(socket, answer.Data());
}

} // namespace

int main(int argc, char** argv)
{
    std::string tape, socketPath, nextTape;
    std::uint64_t capacity = 0;
    int delayMs = 0;
    std::vector<SimulatedTapeDrive::Fault> faults;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string_view option = argv[index];
        const char* value = argv[index + 1];
        if (option == "--tape") {
            tape = value;
        } else if (option == "--next-tape") {
            nextTape = value;
        } else if (option == "--socket") {
            socketPath = value;
        } else if (option == "--capacity-mb") {
            capacity = std::stoull(value) << 20;
        } else if (option == "--delay-ms") {
            delayMs = std::stoi(value);
        } else if (option == "--fail") {
            unsigned opcode = 0, key = 0;
            int after = 0;
            if (std::sscanf(value, "%x:%d:%u", &opcode, &after, &key) != 3)
                break;
            faults.push_back({static_cast<std::uint8_t>(opcode), after, static_cast<std::uint8_t>(key)});
        } else {
            break;
        }
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (tape.empty() || socketPath.empty() || socketPath.size() >= sizeof(address.sun_path)) {
        fmt::print(stderr, "{}", kUsage);
        return 2;
    }

    SimulatedTapeDrive drive(tape, capacity);
    drive.SetDelay(std::chrono::milliseconds(delayMs));
    for (const auto& fault : faults)
        drive.InjectFault(fault);

    // SA_RESTART: a signal while a command is being received must not end the connection.
    struct sigaction insert {};
    insert.sa_handler = OnInsertTape;
    insert.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &insert, nullptr);

    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    unlink(socketPath.c_str());
    const Descriptor listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener || bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener.Get(), 4) != 0) {
        fmt::print(stderr, "tapesim: cannot listen on {}: {}\n", socketPath, std::strerror(errno));
        return 1;
    }
    fmt::print("ready\n");
    std::fflush(stdout);
    for (;;) {
        const Descriptor connection(accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        while (connection && ServeCommand(connection.Get(), drive, nextTape)) {
        }
    }
}
