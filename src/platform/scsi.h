#pragma once

// One SCSI command to one device: a command block, a direction, a buffer and a time-out, giving the target's status
// and the sense bytes. A character device (/dev/sgN, /dev/nstN) is reached through SG_IO; a local socket reaches a
// device that another program serves, one command after the other, in the framing below.

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/descriptor.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class ScsiDirection : std::uint8_t { None = 0, In = 1, Out = 2 };

struct ScsiCommand {
    ByteSpan cdb;
    ScsiDirection direction = ScsiDirection::None;
    std::span<std::uint8_t> data; // read into for In, written from for Out
    Clock::duration timeout = 30s;
};

struct ScsiResult {
    enum class Transport { Done, TimedOut, NoDevice, Failed };

    Transport transport = Transport::Done;
    std::uint8_t status = 0;     // the target's: 0 good, 2 check condition
    std::uint8_t hostStatus = 0; // the adapter's
    std::size_t residue = 0;     // bytes of the buffer that were not transferred
    std::vector<std::uint8_t> sense;

    static constexpr std::uint8_t kCheckCondition = 2;
    bool Good() const { return transport == Transport::Done && status == 0 && hostStatus == 0; }
};

class ScsiTransport {
public:
    virtual ~ScsiTransport() = default;
    // One command at a time per transport; callers serialise their commands to one device.
    virtual ScsiResult Execute(const ScsiCommand& command) = 0;
};

// Null when the path can be opened neither as a SCSI character device nor as a socket.
std::unique_ptr<ScsiTransport> OpenScsiDevice(const std::filesystem::path& path);

// The SCSI generic devices of this machine in the order of host and target, after those that the settings key
// "ScsiDevices" names by host and target ("0:5"="/run/tape.socket").
struct ScsiDeviceEntry {
    std::filesystem::path path; // /dev/sgN
    int host = 0;
    int target = 0;
    int type = -1; // the peripheral device type, 1 for tape; -1 until it is asked
};
std::vector<ScsiDeviceEntry> ListScsiDevices();

// The framing of the socket form, little-endian. A request: the 4 bytes "SCSI", then u32 CDB length, u32 direction,
// u32 data length, u32 time-out in ms, the CDB, and for Out the data. An answer: u8 status, u8 host status, 2 zero
// bytes, u32 sense length, u32 residue, u32 length of the data that follows (for In), the sense, the data.
namespace ScsiFrame {
inline constexpr std::array<std::uint8_t, 4> kMagic{'S', 'C', 'S', 'I'};
inline constexpr std::size_t kRequestHeader = 20;
inline constexpr std::size_t kAnswerHeader = 16;
inline constexpr std::size_t kMaxCdb = 16;
inline constexpr std::size_t kMaxData = 16 << 20;
inline constexpr std::size_t kMaxSense = 252;
} // namespace ScsiFrame
