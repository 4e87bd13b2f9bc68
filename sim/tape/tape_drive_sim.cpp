#include "sim/tape/tape_drive_sim.h"

#include <algorithm>
#include <cstring>

// The file: for each entry a 4-byte little-endian length, 0xFFFFFFFF for a file mark, followed by the block's bytes.

namespace {

constexpr std::uint32_t kMarkWord = 0xFFFFFFFF;
constexpr std::uint8_t kFileMarkBit = 0x80;
constexpr std::uint8_t kEndOfMediumBit = 0x40;
constexpr std::uint8_t kIncorrectLengthBit = 0x20;
constexpr std::size_t kMaxBlock = 1 << 24;

int Count24(ByteSpan cdb, bool isSigned)
{
    const int value = cdb[2] << 16 | cdb[3] << 8 | cdb[4];
    return isSigned && (value & 0x800000) ? value - 0x1000000 : value;
}

ScsiResult Good()
{
    return {};
}

} // namespace

SimulatedTapeDrive::SimulatedTapeDrive(const std::filesystem::path& file, std::uint64_t capacityBytes)
    : m_file(file, File::Mode::Update), m_capacity(capacityBytes)
{
    ReadEntries();
}

void SimulatedTapeDrive::ReadEntries()
{
    // Reads the entries that the file already holds; a torn last entry is cut off.
    m_entries.clear();
    std::uint64_t offset = 0;
    const std::uint64_t size = m_file.Size();
    while (offset + 4 <= size) {
        std::array<std::uint8_t, 4> word{};
        if (!m_file.Seek(offset) || m_file.Read(word) != word.size())
            break;
        std::uint32_t length = 0;
        std::memcpy(&length, word.data(), sizeof length);
        if (length != kMarkWord && offset + 4 + length > size)
            break;
        m_entries.push_back({offset + 4, length == kMarkWord ? -1 : std::int64_t{length}});
        offset += 4 + (length == kMarkWord ? 0 : length);
    }
    m_file.Resize(offset);
}

void SimulatedTapeDrive::LoadTapeFile(const std::filesystem::path& file)
{
    const std::lock_guard lock(m_lock);
    m_file = File(file, File::Mode::Update);
    ReadEntries();
    m_loaded = true;
    m_attention = true;
    m_position = 0;
}

void SimulatedTapeDrive::LoadTape()
{
    const std::lock_guard lock(m_lock);
    m_loaded = true;
    m_attention = true;
    m_position = 0;
}

void SimulatedTapeDrive::LoadBlankTape()
{
    const std::lock_guard lock(m_lock);
    m_entries.clear();
    m_file.Resize(0);
    m_loaded = true;
    m_attention = true;
    m_position = 0;
}

void SimulatedTapeDrive::RemoveTape()
{
    const std::lock_guard lock(m_lock);
    m_loaded = false;
}

bool SimulatedTapeDrive::HasTape() const
{
    const std::lock_guard lock(m_lock);
    return m_loaded;
}

void SimulatedTapeDrive::InjectFault(Fault fault)
{
    const std::lock_guard lock(m_lock);
    m_faults.push_back(fault);
}

void SimulatedTapeDrive::OnCommand(std::function<void(std::uint8_t)> watch)
{
    const std::lock_guard lock(m_lock);
    m_watch = std::move(watch);
}

std::vector<std::int64_t> SimulatedTapeDrive::Contents() const
{
    const std::lock_guard lock(m_lock);
    std::vector<std::int64_t> lengths;
    for (const Entry& entry : m_entries)
        lengths.push_back(entry.length);
    return lengths;
}

std::size_t SimulatedTapeDrive::Position() const
{
    const std::lock_guard lock(m_lock);
    return m_position;
}

ScsiResult SimulatedTapeDrive::Check(std::uint8_t key, std::uint8_t flags, std::int32_t information, std::uint8_t asc,
                                     std::uint8_t ascq)
{
    ScsiResult result;
    result.status = ScsiResult::kCheckCondition;
    result.sense.assign(18, 0);
    result.sense[0] = information != 0 ? 0xF0 : 0x70; // fixed format; the information field is valid
    result.sense[2] = static_cast<std::uint8_t>(flags | key);
    const auto info = static_cast<std::uint32_t>(information);
    result.sense[3] = static_cast<std::uint8_t>(info >> 24);
    result.sense[4] = static_cast<std::uint8_t>(info >> 16);
    result.sense[5] = static_cast<std::uint8_t>(info >> 8);
    result.sense[6] = static_cast<std::uint8_t>(info);
    result.sense[7] = 10;
    result.sense[12] = asc;
    result.sense[13] = ascq;
    return result;
}

ScsiResult SimulatedTapeDrive::Execute(const ScsiCommand& command)
{
    if (command.cdb.empty())
        return Check(kIllegalRequest, 0, 0, 0x20);
    std::function<void(std::uint8_t)> watch;
    {
        const std::lock_guard lock(m_lock);
        watch = m_watch;
    }
    if (watch)
        watch(command.cdb[0]);
    if (const auto delay = m_delay.load(); delay > Clock::duration{0})
        Clock::Sleep(delay);
    const std::lock_guard lock(m_lock);
    return Run(command);
}

ScsiResult SimulatedTapeDrive::Run(const ScsiCommand& command)
{
    const ByteSpan cdb = command.cdb;
    const std::uint8_t opcode = cdb[0];
    if (opcode == 0x12)
        return Inquiry(command);
    if (cdb.size() < 6)
        return Check(kIllegalRequest, 0, 0, 0x20);
    if (!m_loaded)
        return Check(kNotReady, 0, 0, 0x3A);
    if (std::exchange(m_attention, false))
        return Check(kUnitAttention, 0, 0, 0x28);

    for (auto fault = m_faults.begin(); fault != m_faults.end(); ++fault)
        if (fault->opcode == opcode && fault->after-- <= 0) {
            const std::uint8_t key = fault->senseKey;
            m_faults.erase(fault);
            return Check(key, 0, 0, key == kMediumError ? 0x0C : 0);
        }

    switch (opcode) {
    case 0x00: return Good();
    case 0x01: m_position = 0; return Good();
    case 0x05: {
        if (command.data.size() < 6)
            return Check(kIllegalRequest, 0, 0, 0x24);
        const std::array<std::uint8_t, 6> limits{0, 0xFF, 0xFF, 0xFF, 0, 1};
        std::ranges::copy(limits, command.data.begin());
        return Good();
    }
    case 0x08:
        if (cdb[1] & 1)
            return Check(kIllegalRequest, 0, 0, 0x24); // fixed-length blocks are not used
        return Read(command, static_cast<std::size_t>(Count24(cdb, false)));
    case 0x0A:
        if (cdb[1] & 1)
            return Check(kIllegalRequest, 0, 0, 0x24);
        return Write(command, static_cast<std::size_t>(Count24(cdb, false)));
    case 0x10: return WriteFileMarks(Count24(cdb, false));
    case 0x11: return Space(cdb[1] & 7, Count24(cdb, true));
    case 0x15: return Good();
    // ERASE, long or short, leaves no data from where the tape stands on.
    case 0x19: return Truncate() ? Good() : Check(kMediumError, 0, 0, 0x0C);
    case 0x1A: {
        std::ranges::fill(command.data, 0);
        if (command.data.size() >= 4)
            command.data[2] = 0x10; // buffered mode
        return Good();
    }
    case 0x1B:
        m_position = 0;
        if ((cdb[4] & 1) == 0)
            m_loaded = false;
        return Good();
    default: return Check(kIllegalRequest, 0, 0, 0x20);
    }
}

ScsiResult SimulatedTapeDrive::Inquiry(const ScsiCommand& command) const
{
    std::array<std::uint8_t, 36> answer{};
    answer[0] = 1;    // sequential access
    answer[1] = 0x80; // removable
    answer[2] = 5;
    answer[4] = 31;
    std::memcpy(&answer[8], "HALVORN ", 8);
    std::memcpy(&answer[16], "FILE TAPE       ", 16);
    std::memcpy(&answer[32], "1.0 ", 4);
    const std::size_t count = std::min(command.data.size(), answer.size());
    std::copy_n(answer.begin(), count, command.data.begin());
    ScsiResult result;
    result.residue = command.data.size() - count;
    return result;
}

ScsiResult SimulatedTapeDrive::Read(const ScsiCommand& command, std::size_t requested)
{
    requested = std::min(requested, command.data.size());
    if (m_position >= m_entries.size())
        return Check(kBlankCheck, 0, static_cast<std::int32_t>(requested), 0x00, 0x05);
    const Entry entry = m_entries[m_position++];
    if (entry.length < 0)
        return Check(kNoSense, kFileMarkBit, static_cast<std::int32_t>(requested), 0x00, 0x01);

    const auto length = static_cast<std::size_t>(entry.length);
    const std::size_t count = std::min(length, requested);
    if (!m_file.Seek(entry.offset) || m_file.Read(command.data.first(count)) != count)
        return Check(kMediumError, 0, 0, 0x11);
    ScsiResult result;
    result.residue = requested - count;
    if (length == requested)
        return result;
    // A shorter block says by how much; a longer one is cut, and the information field is negative.
    ScsiResult check = Check(kNoSense, kIncorrectLengthBit,
                             static_cast<std::int32_t>(static_cast<std::int64_t>(requested) - entry.length));
    check.residue = result.residue;
    return check;
}

std::uint64_t SimulatedTapeDrive::UsedBytes() const
{
    if (m_position == 0 || m_entries.empty())
        return 0;
    const Entry& last = m_entries[m_position - 1];
    return last.offset + static_cast<std::uint64_t>(std::max<std::int64_t>(last.length, 0));
}

bool SimulatedTapeDrive::Truncate()
{
    const std::uint64_t end = m_position < m_entries.size() ? m_entries[m_position].offset - 4 : m_file.Size();
    m_entries.resize(std::min(m_position, m_entries.size()));
    return m_file.Resize(end);
}

bool SimulatedTapeDrive::Append(std::int64_t length, ByteSpan bytes)
{
    const std::uint64_t offset = m_file.Size();
    const std::uint32_t word = length < 0 ? kMarkWord : static_cast<std::uint32_t>(length);
    std::array<std::uint8_t, 4> header{};
    std::memcpy(header.data(), &word, sizeof word);
    if (!m_file.Seek(offset) || !m_file.Write(ByteSpan(header)) || !m_file.Write(bytes))
        return false;
    m_entries.push_back({offset + 4, length});
    m_position = m_entries.size();
    return true;
}

ScsiResult SimulatedTapeDrive::Write(const ScsiCommand& command, std::size_t length)
{
    if (length > kMaxBlock || length > command.data.size())
        return Check(kIllegalRequest, 0, 0, 0x24);
    if (!Truncate())
        return Check(kMediumError, 0, 0, 0x0C);
    if (m_capacity != 0 && UsedBytes() + length > m_capacity)
        return Check(kVolumeOverflow, kEndOfMediumBit, static_cast<std::int32_t>(length), 0x00, 0x02);
    if (!Append(static_cast<std::int64_t>(length), command.data.first(length)))
        return Check(kMediumError, 0, 0, 0x0C);
    return Good();
}

ScsiResult SimulatedTapeDrive::WriteFileMarks(int count)
{
    if (!Truncate())
        return Check(kMediumError, 0, 0, 0x0C);
    for (int mark = 0; mark < count; ++mark)
        if (!Append(-1, {}))
            return Check(kMediumError, 0, 0, 0x0C);
    return Good();
}

// Codes 0 blocks, 1 file marks, 3 end of data. Spacing blocks stops after a file mark, beyond it going forward and
// before it going back, as drives do.
ScsiResult SimulatedTapeDrive::Space(int code, int count)
{
    if (code == 3) {
        // A tape that was never written has no end of data to find.
        m_position = m_entries.size();
        return m_entries.empty() ? Check(kBlankCheck, 0, 0, 0x00, 0x05) : Good();
    }
    if (code != 0 && code != 1)
        return Check(kIllegalRequest, 0, 0, 0x24);
    const bool forward = count > 0;
    for (int left = std::abs(count); left > 0;) {
        if (forward && m_position >= m_entries.size())
            return Check(kBlankCheck, 0, left, 0x00, 0x05);
        if (!forward && m_position == 0)
            return Check(kNoSense, kEndOfMediumBit, left, 0x00, 0x04);
        const bool mark = m_entries[forward ? m_position++ : --m_position].length < 0;
        if (mark && code == 0)
            return Check(kNoSense, kFileMarkBit, left, 0x00, 0x01);
        if (mark || code == 0)
            --left;
    }
    return Good();
}
