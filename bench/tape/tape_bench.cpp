// A disk-to-disk transfer of 200 SEG-2 records of 240 channels of 4096 samples into one SEG-Y file, by the transfer
// itself and through Tape > Transfer of the real program, against the least that such a transfer must do: read the
// sources and leave the same bytes on the disk as durably (see Yardstick).

#include "bench/support/yardstick.h"
#include "platform/drives.h"
#include "platform/event.h"
#include "platform/file.h"
#include "platform/settings.h"
#include "storage/formats/record_files.h"
#include "support/desktop/desktop.h"
#include "support/harness/tools.h"
#include "tape/drives/tape_manager.h"
#include "tape/transfer/file_transfer.h"

#include <fmt/format.h>

#include <chrono>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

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

// What a transfer into one SEG-Y file must do at the least: read each source whole, and leave the bytes of its output
// on the disk as durably as the transfer leaves them. The SEG-Y file is new, written under another name, flushed and
// renamed; the navigation list is new and flushed; then their folder is flushed. The output's bytes are those of the
// sources, each record cut to the length that it has in SEG-Y: the same amount, in the same place, as the transfer's.
class Yardstick {
public:
    // From the output of a transfer, for the sizes.
    explicit Yardstick(const std::filesystem::path& transferred)
        : m_segYBytes(file_size(transferred / "1.sgy")), m_list(*ReadWholeFile(transferred / "1.txt"))
    {
        Require(m_segYBytes > kSegYFirstRecordOffset && (m_segYBytes - kSegYFirstRecordOffset) % kRecords == 0,
                "a SEG-Y file of 200 whole records");
    }

    double Seconds() const
    {
        const std::filesystem::path folder = ResolvePath("C:\\bench-plain");
        std::filesystem::remove_all(folder);
        create_directories(folder);
        const std::size_t recordBytes = (m_segYBytes - kSegYFirstRecordOffset) / kRecords;

        const auto start = std::chrono::steady_clock::now();
        File segY(folder / "1.sgy.partial", File::Mode::CreateNew);
        for (int number = 1; number <= kRecords; ++number) {
            std::optional<Bytes> bytes = ReadWholeFile(ResolvePath(fmt::format("{}\\{}.dat", kSource, number)));
            Require(bytes && bytes->size() >= kSegYFirstRecordOffset, "a source");
            Require(number > 1 || segY.Write(ByteSpan(*bytes).first(kSegYFirstRecordOffset)));
            bytes->resize(recordBytes);
            Require(segY.Write(*bytes));
        }
        Require(segY.Sync() && segY.Close());
        std::filesystem::rename(folder / "1.sgy.partial", folder / "1.sgy");
        File list(folder / "1.txt", File::Mode::CreateNew);
        Require(list.Write(m_list) && list.Sync() && list.Close() && SyncFolder(folder));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        Require(file_size(folder / "1.sgy") == m_segYBytes, "the yardstick's SEG-Y file as long as the transfer's");
        std::filesystem::remove_all(folder);
        return seconds;
    }

private:
    std::uintmax_t m_segYBytes;
    Bytes m_list;
};

constexpr const char* kYardstick =
    "the sources read, their bytes as a new file flushed and renamed, a list, the folder";

// The windows of the program, by their X ids, which grow with each new one.
std::vector<long> TapeWindows(Desktop& desktop)
{
    std::istringstream ids(desktop.Xdotool({"search", "--onlyvisible", "--name", "^Tape$"}));
    std::vector<long> found;
    for (long id = 0; ids >> id;)
        found.push_back(id);
    return found;
}

bool IsOpen(Desktop& desktop, long window)
{
    const std::vector<long> open = TapeWindows(desktop);
    return std::ranges::find(open, window) != open.end();
}

// Waits for a box newer than `after`, gives it the keyboard and presses Return. Gives the moment it appeared.
std::chrono::steady_clock::time_point AnswerNextBox(Desktop& desktop, long& after)
{
    // Looked for at a gentle pace, so that the look takes little from the program that it times.
    long box = 0;
    std::chrono::steady_clock::time_point seen;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (; box <= after; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        Require(std::chrono::steady_clock::now() < limit, "no box came");
        for (const long id : TapeWindows(desktop))
            box = std::max(box, id);
        seen = std::chrono::steady_clock::now();
    }
    const std::string id = std::to_string(box);
    Require(Eventually(
                [&] {
                    if (!IsOpen(desktop, box))
                        return true;
                    desktop.Xdotool({"windowactivate", "--sync", id});
                    desktop.Keys("Return");
                    return Eventually([&] { return !IsOpen(desktop, box); }, std::chrono::seconds(2));
                },
                std::chrono::seconds(30)),
            "a box stayed open");
    after = box;
    return seen;
}

} // namespace

COMPARISON(DialogTransferSeg2ToSegY)
{
    WriteSources();
    Desktop desktop;
    KeptProcess& tape = desktop.Start({BuiltProgram("tape")});
    desktop.Activate("Tape");
    long last = std::ranges::max(TapeWindows(desktop));
    // The transfer is offered once a record is shown.
    desktop.Keys("ctrl+o");
    desktop.Activate("Open");
    desktop.Type(ResolvePath(std::string(kSource) + "\\1.dat").string() + "\n");
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // From the answer that starts the copy to the box that ends it, and the yardstick after each: the shortest of
    // three of each.
    double ours = std::numeric_limits<double>::infinity();
    double plain = ours;
    for (int run = 1; run <= 3; ++run) {
        const std::string destination = "C:\\bench-dialog";
        std::filesystem::remove_all(ResolvePath(destination));
        create_directories(ResolvePath(destination));
        desktop.Activate("Tape");
        desktop.Keys("alt+t");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        desktop.Keys("t");
        desktop.Activate("File Transfer");
        // From the source folder, to the destination folder, as SEG-Y.
        desktop.Keys("Tab ctrl+a");
        desktop.Type(kSource);
        desktop.Keys("Tab Tab Tab Tab Tab Tab ctrl+a");
        desktop.Type(destination);
        desktop.Keys("Tab Tab Tab Down Down");
        if (run == 1)
            desktop.Screenshot("tape_bench_transfer");
        desktop.Keys("Return");
        for (int caution = 0; caution < 4; ++caution) // conversion, backup, SEG-Y's scale, renaming
            AnswerNextBox(desktop, last);
        const auto started = std::chrono::steady_clock::now();
        const auto ended = AnswerNextBox(desktop, last); // FILE TRANSFER COMPLETE!
        ours = std::min(ours, std::chrono::duration<double>(ended - started).count());
        plain = std::min(plain, Yardstick(ResolvePath(destination)).Seconds());
    }
    std::filesystem::remove_all(ResolvePath("C:\\bench-dialog"));
    desktop.Activate("Tape");
    desktop.Keys("alt+f x");
    tape.WaitForExit();
    ReportRatio(state, kYardstick, ours, plain);
    std::filesystem::remove_all(ResolvePath(kSource));
}

COMPARISON(DiskTransferSeg2ToSegY)
{
    WriteSources();
    CTapeManager drives({});
    Event stop(Event::Mode::Manual);
    const std::filesystem::path output = ResolvePath("C:\\bench-out");
    // The transfer and the yardstick take turns, so that both meet the machine's load alike: the shortest of three.
    double ours = std::numeric_limits<double>::infinity();
    double plain = ours;
    for (int run = 0; run < 3; ++run) {
        std::filesystem::remove_all(output);
        create_directories(output);
        const TransferRequest request{.sourceFolder = kSource,
                                      .destinationFolder = "C:\\bench-out",
                                      .input = FileType::Seg2,
                                      .output = FileType::SegY};
        ours = std::min(ours, BestSeconds(
                                  [&] {
                                      const TransferEnd end = FileTransfer(request, drives, stop, {}).Run();
                                      Require(end.files == kRecords, end.text);
                                  },
                                  1));
        plain = std::min(plain, Yardstick(output).Seconds());
    }
    ReportRatio(state, kYardstick, ours, plain);
    std::filesystem::remove_all(output);
    std::filesystem::remove_all(ResolvePath(kSource));
}
