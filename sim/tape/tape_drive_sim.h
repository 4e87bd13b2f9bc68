#pragma once

// A tape drive that keeps its tape in a file, and answers SCSI command blocks as a drive does: variable-length blocks,
// file marks, blank check past the data, end of medium at its capacity, and a write that loses everything behind it.
// Tests tell it to be slow, to fail, or to have no tape.

#include "platform/file.h"
#include "platform/scsi.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class SimulatedTapeDrive : public ScsiTransport {
public:
    // Sense keys.
    static constexpr std::uint8_t kNoSense = 0;
    static constexpr std::uint8_t kNotReady = 2;
    static constexpr std::uint8_t kMediumError = 3;
    static constexpr std::uint8_t kIllegalRequest = 5;
    static constexpr std::uint8_t kUnitAttention = 6;
    static constexpr std::uint8_t kBlankCheck = 8;
    static constexpr std::uint8_t kVolumeOverflow = 13;

    // An error that the next matching command ends with, instead of doing what it asks.
    struct Fault {
        std::uint8_t opcode; // of the command, such as 0x0A for WRITE
        int after = 0;       // matching commands that succeed first
        std::uint8_t senseKey = kMediumError;
    };

    // The tape in `file` is kept, or a blank one is made. A capacity of 0 has no end.
    explicit SimulatedTapeDrive(const std::filesystem::path& file, std::uint64_t capacityBytes = 0);

    ScsiResult Execute(const ScsiCommand& command) override;

    // The operator's hands.
    void LoadTape();
    // Another tape, never written on, in place of the one that was there.
    void LoadBlankTape();
    // The tape kept in another file, in place of the one that was there.
    void LoadTapeFile(const std::filesystem::path& file);
    void RemoveTape();
    bool HasTape() const;
    void SetDelay(Clock::duration delay) { m_delay = delay; }
    void InjectFault(Fault fault);
    // Called before each command, with its operation code.
    void OnCommand(std::function<void(std::uint8_t opcode)> watch);

    // What is on the tape: the lengths of its blocks, -1 for each file mark.
    std::vector<std::int64_t> Contents() const;
    std::size_t Position() const;

private:
    struct Entry {
        std::uint64_t offset; // of its bytes in the file
        std::int64_t length;  // -1: a file mark
    };

    void ReadEntries();
    ScsiResult Run(const ScsiCommand& command);
    ScsiResult Read(const ScsiCommand& command, std::size_t requested);
    ScsiResult Write(const ScsiCommand& command, std::size_t length);
    ScsiResult WriteFileMarks(int count);
    ScsiResult Space(int code, int count);
    ScsiResult Inquiry(const ScsiCommand& command) const;
    // Drops everything from the current position on, as a drive does before it writes there.
    bool Truncate();
    bool Append(std::int64_t length, ByteSpan bytes);
    std::uint64_t UsedBytes() const;

    static ScsiResult Check(std::uint8_t key, std::uint8_t flags = 0, std::int32_t information = 0,
                            std::uint8_t asc = 0, std::uint8_t ascq = 0);

    mutable std::mutex m_lock;
    File m_file;
    std::vector<Entry> m_entries;
    std::size_t m_position = 0;
    const std::uint64_t m_capacity;
    bool m_loaded = true;
    bool m_attention = false; // a new tape: the first command hears of it
    std::atomic<Clock::duration> m_delay = Clock::duration{0};
    std::vector<Fault> m_faults;
    std::function<void(std::uint8_t)> m_watch;
};

// Lets a test keep its hands on a drive that a slot owns.
class TapeCable : public ScsiTransport {
public:
    explicit TapeCable(SimulatedTapeDrive& drive) : m_drive(drive) {}
    ScsiResult Execute(const ScsiCommand& command) override { return m_drive.Execute(command); }

private:
    SimulatedTapeDrive& m_drive;
};
