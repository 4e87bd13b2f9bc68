#include "storage/scsi/scsi_device.h"

#include <fmt/printf.h>

#include <algorithm>

namespace {

constexpr auto kShortCommand = 30s;
constexpr auto kTransfer = 120s;
constexpr auto kMotion = 600s;

constexpr std::uint8_t kRequestDone = 1;
constexpr std::uint8_t kRequestFailed = 4;

// A 24-bit field of a command block; a negative count is its two's complement.
void PutCount(std::array<std::uint8_t, 6>& cdb, int count)
{
    const auto value = static_cast<std::uint32_t>(count);
    cdb[2] = static_cast<std::uint8_t>(value >> 16);
    cdb[3] = static_cast<std::uint8_t>(value >> 8);
    cdb[4] = static_cast<std::uint8_t>(value);
}

std::string Field(ByteSpan bytes)
{
    std::string text(AsText(bytes));
    return text.substr(0, text.find_first_of(std::string_view(" \0", 2)));
}

IoStatus StatusWord(const ScsiResult& result, std::array<std::uint8_t, 14>& sense)
{
    if (result.transport == ScsiResult::Transport::NoDevice)
        return kNoSuchDevice;
    if (result.transport == ScsiResult::Transport::Failed)
        return kRequestFailed;
    const bool check = result.status == ScsiResult::kCheckCondition;
    IoStatus word = kRequestFailed | IoStatus{result.hostStatus} << 8 | IoStatus{result.status} << 16;
    if (check) {
        sense.fill(0);
        std::copy_n(result.sense.begin(), std::min(result.sense.size(), sense.size()), sense.begin());
        word |= IoStatus{sense[2]} << 24;
    }
    return word;
}

} // namespace

CScsiDevice::CScsiDevice(std::unique_ptr<ScsiTransport> transport, int adapter, int target, int maxTransfer)
    : m_transport(std::move(transport)), m_adapter(adapter), m_target(target),
      m_maxTransfer(maxTransfer > 0 ? maxTransfer : kDefaultMaxTransfer)
{}

IoStatus CScsiDevice::Execute(ScsiDirection direction, std::span<std::uint8_t> data, ByteSpan cdb,
                              Clock::duration timeout)
{
    const std::lock_guard lock(m_lock);
    if (!m_transport) {
        m_errorText = fmt::sprintf("Unable to reach SCSI id %d adapter %d", m_target, m_adapter);
        return m_lastStatus = kNoSuchDevice;
    }
    const ScsiResult result = m_transport->Execute({cdb, direction, data, timeout});
    if (result.transport == ScsiResult::Transport::TimedOut) {
        m_errorText = fmt::sprintf("Time out on SCSI id %d adapter %d", m_target, m_adapter);
        return m_lastStatus = kScsiTimeOut;
    }
    if (result.Good())
        return m_lastStatus = kIoOk;
    m_lastStatus = StatusWord(result, m_sense);
    return m_lastStatus;
}

IoStatus CScsiDevice::Command(const char* name, ScsiDirection direction, std::span<std::uint8_t> data, ByteSpan cdb,
                              Clock::duration timeout)
{
    const IoStatus status = Execute(direction, data, cdb, timeout);
    if (status != kIoOk && status != kScsiTimeOut) {
        const std::lock_guard lock(m_lock);
        m_errorText = fmt::sprintf("SCSI Error during %s   ID %d HA %d Err %x", name, m_target, m_adapter, status);
    }
    return status;
}

bool CScsiDevice::Inquiry()
{
    std::array<std::uint8_t, 36> answer{};
    const std::array<std::uint8_t, 6> cdb{0x12, 0, 0, 0, answer.size(), 0};
    const IoStatus status = Execute(ScsiDirection::In, answer, cdb, kShortCommand);
    if (status == kNoSuchDevice)
        return true;
    if (status != kIoOk)
        return false;
    m_present = true;
    const int type = answer[0] & 0x1F;
    m_kind = type <= 2 ? static_cast<ScsiDeviceKind>(type) : ScsiDeviceKind::Other;
    m_removable = (answer[1] & 0x80) != 0;
    if ((answer[2] & 0x07) > 1) {
        const ByteSpan bytes(answer);
        m_vendor = Field(bytes.subspan(8, 8));
        m_product = Field(bytes.subspan(16, 16));
        m_revision = Field(bytes.subspan(32, 4));
    }
    return true;
}

IoStatus CScsiDevice::TestUnitReady()
{
    const std::array<std::uint8_t, 6> cdb{};
    return Command("TestUnitReady", ScsiDirection::None, {}, cdb, kShortCommand);
}

IoStatus CScsiDevice::ModeSelect(ByteSpan parameters)
{
    const std::array<std::uint8_t, 6> cdb{0x15, 0, 0, 0, static_cast<std::uint8_t>(parameters.size()), 0};
    Bytes data(parameters.begin(), parameters.end());
    return Command("ModeSelect", ScsiDirection::Out, data, cdb, kShortCommand);
}

IoStatus CScsiDevice::Rewind()
{
    const std::array<std::uint8_t, 6> cdb{0x01, 0, 0, 0, 0, 0};
    const IoStatus status = Command("Rewind", ScsiDirection::None, {}, cdb, kMotion);
    m_atBoundary = true;
    return status;
}

IoStatus CScsiDevice::Unload()
{
    const std::array<std::uint8_t, 6> cdb{0x1B, 0, 0, 0, 0, 0};
    const IoStatus status = Command("Unload", ScsiDirection::None, {}, cdb, kMotion);
    m_atBoundary = true;
    return status;
}

IoStatus CScsiDevice::Erase(bool longErase)
{
    const std::array<std::uint8_t, 6> cdb{0x19, static_cast<std::uint8_t>(longErase ? 1 : 0), 0, 0, 0, 0};
    const IoStatus status = Command("Erase", ScsiDirection::None, {}, cdb, kMotion);
    // The data ends where the tape stands, so a SEG-Y file written there needs no mark before it. A refused erase
    // has moved nothing.
    if (status == kIoOk)
        m_atBoundary = true;
    return status;
}

IoStatus CScsiDevice::ModeSense(int pageControl, int pageCode, std::span<std::uint8_t> buffer)
{
    // The allocation length is one byte.
    const std::span<std::uint8_t> answer = buffer.first(std::min<std::size_t>(buffer.size(), 255));
    std::ranges::fill(buffer, 0);
    const auto page = static_cast<std::uint8_t>((pageControl & 3) << 6 | (pageCode & 0x3F));
    const std::array<std::uint8_t, 6> cdb{0x1A, 0, page, 0, static_cast<std::uint8_t>(answer.size()), 0};
    return Command("ModeSense", ScsiDirection::In, answer, cdb, kShortCommand);
}

IoStatus CScsiDevice::TapeSpace(SpaceCode code, int count)
{
    std::array<std::uint8_t, 6> cdb{0x11, static_cast<std::uint8_t>(static_cast<int>(code) & 7), 0, 0, 0, 0};
    PutCount(cdb, count);
    const IoStatus status = Command("TapeSpace", ScsiDirection::None, {}, cdb, kMotion);
    // At the beginning of the tape, or at the end of its data, a new SEG-Y file needs no file mark before it.
    m_atBoundary = code == SpaceCode::EndOfData ? IsBlankCheck(status) : count < 0 && IsEndOfMedium(status);
    return status;
}

IoStatus CScsiDevice::TapeRead(std::span<std::uint8_t> buffer, std::size_t& count)
{
    const std::size_t requested = std::min(buffer.size(), count);
    std::array<std::uint8_t, 6> cdb{0x08, 0, 0, 0, 0, 0};
    PutCount(cdb, static_cast<int>(requested));
    m_atBoundary = false;
    count = 0;
    const IoStatus status = Command("TapeRead", ScsiDirection::In, buffer.first(requested), cdb, kTransfer);
    if (status == kIoOk) {
        count = requested;
        return kIoOk;
    }
    // A block shorter than asked for: incorrect length alone, and the information field says by how much.
    const std::int32_t residue =
        static_cast<std::int32_t>(std::uint32_t{m_sense[3]} << 24 | std::uint32_t{m_sense[4]} << 16 |
                                  std::uint32_t{m_sense[5]} << 8 | m_sense[6]);
    if (status >> 24 == 0x20 && (status & 0x00FF00FF) == 0x00020004 && residue > 0 &&
        residue < static_cast<std::int64_t>(requested)) {
        count = requested - static_cast<std::size_t>(residue);
        return kIoOk;
    }
    return status;
}

IoStatus CScsiDevice::TapeWrite(ByteSpan block)
{
    std::array<std::uint8_t, 6> cdb{0x0A, 0, 0, 0, 0, 0};
    PutCount(cdb, static_cast<int>(block.size()));
    m_atBoundary = false;
    Bytes data(block.begin(), block.end());
    return Command("TapeWrite", ScsiDirection::Out, data, cdb, kTransfer);
}

IoStatus CScsiDevice::WriteBlock(ByteSpan block)
{
    if (block.size() > static_cast<std::size_t>(m_maxTransfer)) {
        const std::lock_guard lock(m_lock);
        m_errorText =
            fmt::sprintf("tpWrite command cnt = %d exceeds adapter bufr size of %d", block.size(), m_maxTransfer);
        return m_lastStatus = kTransferTooLong;
    }
    return TapeWrite(block);
}

IoStatus CScsiDevice::ReadBlock(std::span<std::uint8_t> buffer, std::size_t& count)
{
    count = buffer.size();
    if (count > static_cast<std::size_t>(m_maxTransfer)) {
        const std::lock_guard lock(m_lock);
        m_errorText = fmt::sprintf("tpReadVL command cnt = %d exceeds adapter bufr size of %d", count, m_maxTransfer);
        m_lastStatus = kTransferTooLong;
        count = 0;
        return kTransferTooLong;
    }
    return TapeRead(buffer, count);
}

IoStatus CScsiDevice::WriteFileMarks(int count)
{
    std::array<std::uint8_t, 6> cdb{0x10, static_cast<std::uint8_t>(count != 0 ? 1 : 0), 0, 0, 0, 0};
    PutCount(cdb, count);
    m_atBoundary = false;
    return Command("WriteFileMarks", ScsiDirection::None, {}, cdb, kTransfer);
}

int CScsiDevice::GetMaxBlockLength()
{
    std::array<std::uint8_t, 6> limits{};
    const std::array<std::uint8_t, 6> cdb{0x05, 0, 0, 0, 0, 0};
    if (Command("ReadBlockLimits", ScsiDirection::In, limits, cdb, kShortCommand) != kIoOk)
        return kDefaultMaxTransfer;
    const int length = limits[1] << 16 | limits[2] << 8 | limits[3];
    return length == 0 ? kDefaultMaxTransfer : std::min(length, m_maxTransfer);
}

std::string CScsiDevice::GetErrorText()
{
    const std::lock_guard lock(m_lock);
    if (m_lastStatus != kIoOk && !m_errorText.empty()) {
        m_lastStatus = kIoOk;
        return std::exchange(m_errorText, {});
    }
    return fmt::sprintf("UNKNOWN ERROR ON SCSI ID %d ADAPTER %d", m_target, m_adapter);
}
