// A disk-to-disk transfer of 50 SEG-2 records of 240 channels of 16,384 samples into SEG-Y, against reading the
// sources and writing the output's bytes once, flushed.

#include "bench/support/yardstick.h"
#include "platform/drives.h"
#include "platform/event.h"
#include "platform/file.h"
#include "storage/formats/record_files.h"
#include "tape/drives/tape_manager.h"
#include "tape/transfer/file_transfer.h"

#include <random>

namespace {

constexpr int kRecords = 50;
constexpr int kChannels = 240;
constexpr int kSamples = 16384;
constexpr const char* kSource = "C:\\bench-source";

void Require(bool succeeded, const std::string& what = "a file operation failed")
{
    if (!succeeded)
        throw std::runtime_error(what);
}

void WriteSources()
{
    CSeisData record;
    Require(record.Create(kSamples, kChannels), "the record");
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

    const Bytes outputBytes(FolderBytes(output));
    const double plain = BestSeconds(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(kSource)))
                Require(ReadWholeFile(entry.path()).has_value());
            File file(ResolvePath("C:\\bench-plain"), File::Mode::Create);
            Require(file.Write(outputBytes) && file.Sync() && file.Close());
        },
        3);
    ReportRatio(state, "read of the sources + flushed write of the output", ours, plain);
    for (int index = 1; index <= run; ++index)
        std::filesystem::remove_all(ResolvePath("C:\\bench-out" + std::to_string(index)));
    std::filesystem::remove_all(ResolvePath(kSource));
    std::filesystem::remove(ResolvePath("C:\\bench-plain"));
}
