#pragma once

// One SCSI device, and the sequential-access commands that the record formats and the tape drive slots send to it.
// Every command gives a status word (0 for success):
//   byte 0 the request status (1 done, 4 done with an error, 0x82 no such device), byte 1 the adapter's status,
//   byte 2 the target's status (2: check condition), byte 3 after a check condition sense byte 2 (0x80 file mark,
//   0x40 end of medium, 0x20 incorrect length, the sense key in the low four bits).
// block_io.h has the patterns that callers test the word against.

#include "platform/scsi.h"
#include "storage/formats/block_io.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

inline constexpr IoStatus kTransferTooLong = 1001; // never sent to the device
inline constexpr IoStatus kScsiTimeOut = 1002;
inline constexpr IoStatus kNoCompletion = 1003;
inline constexpr IoStatus kNoSuchDevice = 0x82;

enum class ScsiDeviceKind { DirectAccess = 0, SequentialAccess = 1, Printer = 2, Other = 3, None = 4 };

class CScsiDevice : public TapeDevice {
public:
    static constexpr int kDefaultMaxTransfer = 65536;

    CScsiDevice(std::unique_ptr<ScsiTransport> transport, int adapter, int target,
                int maxTransfer = kDefaultMaxTransfer);

    int Adapter() const { return m_adapter; }
    int Target() const { return m_target; }

    // Asks the device what it is. False when it answers with an error other than "no device".
    [[nodiscard]] bool Inquiry();
    bool IsPresent() const { return m_present; }
    ScsiDeviceKind Kind() const { return m_kind; }
    bool IsRemovable() const { return m_removable; }
    const std::string& Vendor() const { return m_vendor; }
    const std::string& Product() const { return m_product; }
    const std::string& Revision() const { return m_revision; }

    // One command, under the device's lock.
    [[nodiscard]] IoStatus Execute(ScsiDirection direction, std::span<std::uint8_t> data, ByteSpan cdb,
                                   Clock::duration timeout);

    [[nodiscard]] IoStatus TestUnitReady();
    [[nodiscard]] IoStatus ModeSelect(ByteSpan parameters);
    [[nodiscard]] IoStatus Unload();
    // From where the tape stands: a long erase clears the rest of the tape, a short one ends the data there.
    [[nodiscard]] IoStatus Erase(bool longErase);
    // Reads a mode page (0x3F: all of them) into the buffer, behind the header and block descriptors; at most 255
    // bytes are asked for. Page control 0 current values, 1 changeable, 2 default, 3 saved. Bytes that the device
    // does not send stay 0.
    [[nodiscard]] IoStatus ModeSense(int pageControl, int pageCode, std::span<std::uint8_t> buffer);
    [[nodiscard]] IoStatus TapeRead(std::span<std::uint8_t> buffer, std::size_t& count);
    [[nodiscard]] IoStatus TapeWrite(ByteSpan block);

    // TapeDevice.
    [[nodiscard]] IoStatus WriteBlock(ByteSpan block) override;
    [[nodiscard]] IoStatus ReadBlock(std::span<std::uint8_t> buffer, std::size_t& count) override;
    [[nodiscard]] IoStatus WriteFileMarks(int count) override;
    [[nodiscard]] IoStatus TapeSpace(SpaceCode code, int count) override;
    [[nodiscard]] IoStatus Rewind() override;
    int GetMaxBlockLength() override;
    bool IsTapeAtBoundary() override { return m_atBoundary; }
    // The text of the last failure, once; a general one when none is known.
    std::string GetErrorText() override;

    [[nodiscard]] IoStatus LastStatus() const { return m_lastStatus; }
    const std::array<std::uint8_t, 14>& Sense() const { return m_sense; }

private:
    [[nodiscard]] IoStatus Command(const char* name, ScsiDirection direction, std::span<std::uint8_t> data,
                                   ByteSpan cdb, Clock::duration timeout);

    std::mutex m_lock;
    std::unique_ptr<ScsiTransport> m_transport;
    const int m_adapter;
    const int m_target;
    const int m_maxTransfer;

    bool m_present = false;
    ScsiDeviceKind m_kind = ScsiDeviceKind::None;
    bool m_removable = false;
    std::string m_vendor;
    std::string m_product;
    std::string m_revision;

    IoStatus m_lastStatus = kIoOk;
    std::array<std::uint8_t, 14> m_sense{};
    std::string m_errorText;
    bool m_atBoundary = true;
};
