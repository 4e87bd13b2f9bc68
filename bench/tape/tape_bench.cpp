// A disk-to-disk transfer of 200 SEG-2 records of 240 channels of 4096 samples into one SEG-Y file, by the transfer
// itself and through Tape > Transfer of the real program, against `cat` of the sources into one file and one
// fdatasync.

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

#include <chrono>
#include <limits>
#include <sstream>
#include <thread>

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

double CatSeconds()
{
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < 3; ++run) {
        const std::filesystem::path plain = ResolvePath("C:\\bench-plain");
        std::filesystem::remove(plain);
        const auto start = std::chrono::steady_clock::now();
        File file(plain, File::Mode::Create);
        for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(kSource))) {
            const std::optional<Bytes> bytes = ReadWholeFile(entry.path());
            Require(bytes && file.Write(*bytes));
        }
        Require(file.Sync() && file.Close());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove(ResolvePath("C:\\bench-plain"));
    return best;
}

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

    int run = 0;
    // From the answer that starts the copy to the box that ends it, the shortest of three.
    const auto transfer = [&] {
        const std::string destination = "C:\\bench-dialog" + std::to_string(++run);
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
        Require(std::filesystem::exists(ResolvePath(destination + "\\1.sgy")), "no SEG-Y file");
        std::filesystem::remove_all(ResolvePath(destination));
        return std::chrono::duration<double>(ended - started).count();
    };
    double ours = transfer();
    for (int again = 0; again < 2; ++again)
        ours = std::min(ours, transfer());
    desktop.Activate("Tape");
    desktop.Keys("alt+f x");
    tape.WaitForExit();
    ReportRatio(state, "cat of the sources and one fdatasync", ours, CatSeconds());
    std::filesystem::remove_all(ResolvePath(kSource));
}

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
    const double plain = CatSeconds();
    ReportRatio(state, "cat of the sources and one fdatasync", ours, plain);
    for (int index = 1; index <= run; ++index)
        std::filesystem::remove_all(ResolvePath("C:\\bench-out" + std::to_string(index)));
    std::filesystem::remove_all(ResolvePath(kSource));
    std::filesystem::remove(ResolvePath("C:\\bench-plain"));
}
