// A disk-to-disk transfer of 200 SEG-2 records of 240 channels of 4096 samples into one SEG-Y file, against `cat` of
// the sources into one file and one fdatasync.

#include "bench/support/yardstick.h"
#include "platform/drives.h"
#include "platform/event.h"
#include "platform/file.h"
#include "storage/formats/record_files.h"
#include "tape/drives/tape_manager.h"
#include "tape/transfer/file_transfer.h"

#include <random>

namespace {

constexpr int kRecords = 200;
constexpr int kChannels = 240;
constexpr int kSamples = 4096;
constexpr const char* kSource = "C:\\bench-source";

void Require(bool succeeded, const std::string& what = "a file operation failed")
{
    if (!succeeded)
        throw std::runtime_error(what);
}

void WriteSources()
{
    CSeisData record;
    record.Create(kSamples, kChannels);
    record.m_fileType = FileType::Seg2;
    record.m_nChannels = kChannels;
    record.m_nSamples = kSamples;
    record.m_nSampleIntervalNs = 250'000;
    std::ranges::fill(record.m_ChannelFlags, ChannelFlag::kPresent);
    std::ranges::fill(record.m_StackCounts, 1);
    std::minstd_rand random;
    std::uniform_real_distribution<float> counts(-1e6f, 1e6f);
    for (int trace = 0; trace < kChannels; ++trace)
        std::ranges::generate(record.GetTraceData(trace), [&] { return counts(random); });
    create_directories(ResolvePath(kSource));
    SegYDiskState segY;
    for (int number = 1; number <= kRecords; ++number) {
        record.m_nFileNumber = number;
        Require(SaveToDisk(record, kSource, number, segY).Ok());
    }
}

std::uintmax_t FolderBytes(const std::filesystem::path& folder)
{
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        bytes += entry.file_size();
    return bytes;
}

} // namespace

COMPARISON(DiskTransferSeg2ToSegY)
{
    WriteSources();
    CTapeManager drives({});
    Event stop(Event::Mode::Manual);
    int run = 0;
    std::filesystem::path output;
    const double ours = BestSeconds(
        [&] {
            const std::string destination = "C:\\bench-out" + std::to_string(++run);
            output = ResolvePath(destination);
            std::filesystem::remove_all(output);
            create_directories(output);
            const TransferRequest request{.sourceFolder = kSource,
                                          .destinationFolder = destination,
                                          .input = FileType::Seg2,
                                          .output = FileType::SegY};
            const TransferEnd end = FileTransfer(request, drives, stop, {}).Run();
            Require(end.files == kRecords, end.text);
        },
        3);

    Require(FolderBytes(output) > 0);
    const double plain = BestSeconds(
        [&] {
            File file(ResolvePath("C:\\bench-plain"), File::Mode::Create);
            for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(kSource))) {
                const std::optional<Bytes> bytes = ReadWholeFile(entry.path());
                Require(bytes && file.Write(*bytes));
            }
            Require(file.Sync() && file.Close());
        },
        3);
    ReportRatio(state, "cat of the sources and one fdatasync", ours, plain);
    for (int index = 1; index <= run; ++index)
        std::filesystem::remove_all(ResolvePath("C:\\bench-out" + std::to_string(index)));
    std::filesystem::remove_all(ResolvePath(kSource));
    std::filesystem::remove(ResolvePath("C:\\bench-plain"));
}
