#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

class CParams;
class CSeisData;

// One shot in the trigger file: 12 bytes, little-endian, no header.
struct TriggerRecord {
    static constexpr std::size_t kSize = 12;

    std::int32_t fileNumber = 0;
    float interval = 0; // seconds since the previous trigger
    float gunMbar = 0;  // RMS about the mean over the gun window

    bool operator==(const TriggerRecord&) const = default;
};

// The survey log's path with ".log" replaced by ".trg", beside it; a log without ".log" gets ".trg" added.
std::string TriggerFileName(std::string_view logPath);

// The gun trace's standard deviation about its mean over the gun window, in millibar.
float ComputeGunAmplitude(const CSeisData& record, const CParams& params);
TriggerRecord TriggerRecordOf(const CSeisData& record, const CParams& params);

// The trigger file of a run: it lives across runs and surveys and is only ever appended to. A last record that was
// torn, by a crash or a full disk, is cut off when the file is opened, so that every record after it lies on its
// 12-byte boundary and is shown.
class TriggerFile {
public:
    // False when the file can be neither opened nor made; then nothing is written.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }

    // False, and the survey log says so, when the record did not reach the file.
    bool Append(const TriggerRecord& record);
    // Whole records in the file.
    std::int64_t Count() const;

    // Records [first, first + count) as far as the file has them; any thread may read while the window appends.
    static std::vector<TriggerRecord> Read(const std::filesystem::path& path, std::int64_t first, std::int64_t count);
    // The index of the first record whose file number is at least `fileNumber`.
    static std::optional<std::int64_t> FindFileNumber(const std::filesystem::path& path, int fileNumber);

private:
    std::filesystem::path m_path;
};
