#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// One trace of a gather as the gather file keeps it: a 24-byte header, little-endian, then the samples.
struct GatherTrace {
    static constexpr std::size_t kHeaderSize = 24;

    std::int32_t fileNumber = 0;
    std::int32_t channel = 0; // the window's offset channel when the trace was stored
    std::int32_t intervalNs = 0;
    double delaySec = 0;
    std::vector<float> samples;
};

// "GatherFile%d.dat" for window n (0 to 2), in the folder of the survey log; the name alone for a log without one.
std::string GatherFileName(std::string_view logPath, int window);

// A gather window's file: it lives across runs and grows by one trace a shot. Its traces are found by an index built
// when it is opened; a header whose length or interval is not positive, or whose samples run past the end, ends the
// readable part, and the file is cut back there so that every trace after it is found. The window thread writes and
// a print reads at the same time: every call takes the file's lock.
class GatherFile {
public:
    // `empty` starts the file afresh. False when it can be neither opened nor made; then nothing is stored.
    bool Open(const std::filesystem::path& path, bool empty);
    bool IsOpen() const;

    // False, and the survey log says so, when the trace did not reach the file; the file keeps its whole traces.
    bool Append(const GatherTrace& trace);
    // Writes a trace back in place: the stack is updated shot by shot. Only a trace of the same length fits.
    bool Rewrite(std::int64_t index, const GatherTrace& trace);
    // Adds to the samples of the i-th named trace, where they lie in the piece read from the file. Called for every
    // named trace, from several threads at once.
    using TraceAdder = std::function<void(std::size_t i, std::span<float> samples)>;
    // Adds to stored traces in place: the brute stack's update by one shot. The traces from the first named to the
    // last are read, added to and written back a block of traces at a time; `add` adds to each where it lies in its
    // block, on all the cores. False when an index is not in the file or a block could not be read or written: the
    // blocks before it hold the sums.
    bool AddToTraces(std::span<const std::int64_t> indices, const TraceAdder& add);
    std::int64_t Count() const;
    std::optional<GatherTrace> Read(std::int64_t index) const;
    // The first trace whose file number is at least `fileNumber`.
    std::optional<std::int64_t> FindFileNumber(int fileNumber) const;

private:
    mutable std::mutex m_lock;
    std::filesystem::path m_path;
    std::vector<std::uint64_t> m_offsets; // of each trace's header
    std::vector<std::int32_t> m_fileNumbers;
    std::uint64_t m_end = 0;
    // A block of the traces that a shot adds to, headers and samples as the file holds them, kept so that its memory
    // is not taken afresh. Every trace's length is a whole number of samples, so its samples lie where floats do.
    std::vector<float> m_stackRun;
};
