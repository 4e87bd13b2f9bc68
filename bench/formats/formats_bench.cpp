// Record files of 1056 channels of 16,000 samples. Every write is flushed to the disk, the yardsticks' too: the plain
// write leaves its file as the save does (new, flushed, renamed, its folder flushed), and segyio's is flushed.

#include "bench/support/yardstick.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "storage/formats/record_files.h"

#include <fcntl.h>
#include <stdio.h>

#include <random>

namespace {

constexpr int kChannels = 1056;
constexpr int kSamples = 16000;
constexpr int kRuns = 5;
constexpr const char* kFolder = "C:\\bench";
constexpr const char* kSegyioScript = "bench/formats/segyio_times.py";

// A full record, and an empty folder for as long as it lives.
class Workload {
public:
    explicit Workload(FileType type)
    {
        create_directories(m_folder);
        ::Require(record.Create(kSamples, kChannels), "the record");
        record.m_fileType = type;
        record.m_nChannels = kChannels;
        record.m_nSamples = kSamples;
        record.m_nSampleIntervalNs = 250'000;
        record.m_SegD.revision = 1;
        std::ranges::fill(record.m_ChannelFlags, ChannelFlag::kPresent);
        std::ranges::fill(record.m_StackCounts, 1);
        std::minstd_rand random;
        std::uniform_real_distribution<float> counts(-1e6f, 1e6f);
        for (int trace = 0; trace < kChannels; ++trace)
            std::ranges::generate(record.GetTraceData(trace), [&] { return counts(random); });
    }
    ~Workload() { remove_all(m_folder); }

    double SaveSeconds()
    {
        SegYDiskState segY;
        return BestSeconds([&] { Require((saved = SaveToDisk(record, kFolder, 1, segY)).Ok()); }, kRuns);
    }

    double PlainWriteSeconds() const
    {
        const Bytes bytes = ReadWholeFile(ResolvePath(saved.path)).value();
        int run = 0;
        // As the save leaves a record: a new file, flushed, given its name, and its folder flushed.
        const auto write = [&] {
            const std::filesystem::path named = m_folder / std::to_string(++run);
            const std::filesystem::path partial = named.string() + ".partial";
            File file(partial, File::Mode::CreateNew);
            Require(file.Write(bytes) && file.Sync() && file.Close());
            Require(renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) == 0);
            Require(SyncFolder(m_folder));
        };
        return BestSeconds(write, kRuns);
    }

    static void Require(bool succeeded)
    {
        if (!succeeded)
            throw std::runtime_error("a file operation failed");
    }

    CSeisData record;
    WriteResult saved;

private:
    std::filesystem::path m_folder = ResolvePath(kFolder);
};

void CompareWithPlainWrite(benchmark::State& state, FileType type)
{
    Workload work(type);
    const double ours = work.SaveSeconds();
    ReportRatio(state, "a new file of the same bytes, flushed, renamed, its folder flushed; one thread each", ours,
                work.PlainWriteSeconds());
}

} // namespace

COMPARISON(WriteSeg2)
{
    CompareWithPlainWrite(state, FileType::Seg2);
}

COMPARISON(WriteSegD)
{
    CompareWithPlainWrite(state, FileType::SegD);
}

COMPARISON(WriteSegY)
{
    CompareWithPlainWrite(state, FileType::SegY);
}

COMPARISON(WriteSegYAgainstSegyio)
{
    Workload work(FileType::SegY);
    const double ours = [&] {
        const OneCore one;
        return work.SaveSeconds();
    }();
    ReportRatio(state, "segyio; one thread each, on the same core", ours,
                PythonSeconds(kSegyioScript, {"write", ResolvePath(work.saved.path)}));
}

COMPARISON(ReadSegY)
{
    Workload work(FileType::SegY);
    work.SaveSeconds();
    const double ours = [&] {
        const OneCore one;
        return BestSeconds([&] {
            work.record.m_SegY.headersFollow = true;
            Workload::Require(ReadFromDisk(work.record, work.saved.path) == kIoOk);
        });
    }();
    ReportRatio(state, "segyio; one thread each, on the same core", ours,
                PythonSeconds(kSegyioScript, {"read", ResolvePath(work.saved.path)}));
}
