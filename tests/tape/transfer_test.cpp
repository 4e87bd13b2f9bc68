#include "platform/event.h"
#include "support/harness/disk_limit.h"
#include "support/harness/tools.h"
#include "tape/transfer/destination_tape.h"
#include "tape/transfer/file_transfer.h"
#include "tape/transfer/leftover_check.h"
#include "tape/transfer/navigation_list.h"
#include "tape/transfer/navigation_repair.h"
#include "tape_fixture.h"

#include <fmt/format.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <random>
#include <thread>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

constexpr FileType kTypes[] = {FileType::Seg2, FileType::SegD, FileType::SegY};

std::string Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(folder)))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// segyio, and the SEG-2 standard read by hand, agree with our reader.
void Judge(const std::string& path, int records, int channels = TapeFixture::kChannels)
{
    const ProgramRun run = RunPython("tests/tape/judge_records.py",
                                     {ResolvePath(path).string(), std::to_string(records), std::to_string(channels)});
    EXPECT_EQ(run.exitCode, 0) << path << "\n" << run.output << run.errors;
}

std::unique_ptr<CSeisData> ReadFile(const std::string& path, FileType type)
{
    auto record = MakeTestRecord(1, 16);
    record->m_fileType = type;
    EXPECT_EQ(ReadFromDisk(*record, path, TapeReadOptions()), kIoOk) << path;
    return record;
}

struct TransferTest : TapeFixture {
    TransferEnd Transfer(const TransferRequest& request) { return FileTransfer(request, *drives, stop, {}).Run(); }

    // Prepares drive 0 for records of `type` and transfers the SEG-2 files of `source` onto it. Gives how many it
    // transferred.
    int WriteToTape(const std::string& source, FileType type)
    {
        EXPECT_TRUE(PrepareDestinationTape(*drives->Drive(0), TapeFormatOf(type)));
        return Transfer({.destinationIsTape = true,
                         .destinationDrive = 0,
                         .sourceFolder = source,
                         .input = FileType::Seg2,
                         .output = type})
            .files;
    }

    // Drive 0 holds SEG-2 files 1 to `files`, as a transfer from disk leaves them, rewound. Gives the tape's bytes.
    std::optional<Bytes> FillTape(int files)
    {
        const std::string source = Folder(fmt::format("tape-of-{}", files));
        WriteShots(source, FileType::Seg2, 1, files);
        EXPECT_EQ(WriteToTape(source, FileType::Seg2), files);
        drives->Drive(0)->Device().Rewind();
        return ReadWholeFile(TestHome() / "tape0");
    }

    FakeFrame frame;
    std::unique_ptr<CTapeManager> drives = MakeDrives(2);
    const TransferRequest oneDriveCopy{.sourceIsTape = true,
                                       .destinationIsTape = true,
                                       .sourceDrive = 0,
                                       .destinationDrive = 0,
                                       .input = FileType::Seg2,
                                       .output = FileType::Seg2};
    Event stop{Event::Mode::Manual};
};

// Every conversion on disk keeps every sample, in float and in integers.
TEST_F(TransferTest, ConvertsEachFormatIntoEachOnDisk)
{
    for (const FileType input : kTypes) {
        const std::string source = Folder(fmt::format("in{}", static_cast<int>(input)));
        WriteShots(source, input, 1, 5);
        for (const FileType output : kTypes) {
            for (const bool integer : {false, true}) {
                SCOPED_TRACE(
                    fmt::format("{} to {}, integer {}", static_cast<int>(input), static_cast<int>(output), integer));
                const std::string destination =
                    Folder(fmt::format("out{}{}{}", static_cast<int>(input), static_cast<int>(output), integer));
                const TransferEnd end = Transfer({.sourceFolder = source,
                                                  .destinationFolder = destination,
                                                  .input = input,
                                                  .output = output,
                                                  .integerSamples = integer});
                EXPECT_EQ(end.kind, TransferEnd::Kind::Complete) << end.text;
                EXPECT_EQ(end.text, "FILE TRANSFER COMPLETE!\n5 files transferred.");
                if (output == FileType::SegY) {
                    Judge(destination + "\\1.sgy", 5);
                    auto record = ReadFile(destination + "\\1.sgy", output);
                    for (int number = 1; number <= 5; ++number) {
                        ASSERT_EQ(record->m_nFileNumber, number);
                        ExpectSignal(*record, integer);
                        if (number < 5) {
                            ASSERT_EQ(ReadFromDisk(*record, destination + "\\1.sgy", TapeReadOptions()), kIoOk);
                        }
                    }
                } else {
                    for (int number = 1; number <= 5; ++number) {
                        auto record =
                            ReadFile(fmt::format("{}\\{}{}", destination, number, FileExtension(output)), output);
                        if (output == FileType::Seg2)
                            Judge(fmt::format("{}\\{}.dat", destination, number), 1);
                        const bool revision0 = integer && output == FileType::SegD;
                        ExpectSignal(*record, integer && !revision0, kChannels, revision0 ? 1024 : kSamples);
                        if (output == FileType::SegD) {
                            EXPECT_EQ(record->m_SegD.format, integer ? 8048 : 8058);
                        }
                    }
                }
            }
        }
    }
}

// A record of another layout starts a new SEG-Y file, named after it.
TEST_F(TransferTest, GroupsRecordsOfOneLayoutIntoASegYFile)
{
    const std::string source = Folder("grouped");
    WriteShots(source, FileType::Seg2, 1, 5, 4, 1);
    const std::string destination = Folder("grouped-out");
    const TransferEnd end = Transfer(
        {.sourceFolder = source, .destinationFolder = destination, .input = FileType::Seg2, .output = FileType::SegY});
    EXPECT_EQ(end.files, 5);
    EXPECT_EQ(Names(destination), "1.sgy 1.txt 4.sgy"); // and the navigation list
    Judge(destination + "\\1.sgy", 3);
    Judge(destination + "\\4.sgy", 2, kChannels + 1);
    auto second = ReadFile(destination + "\\4.sgy", FileType::SegY);
    ExpectSignal(*second, false, kChannels + 1);
    EXPECT_EQ(ReadFromDisk(*second, destination + "\\4.sgy", TapeReadOptions()), kIoOk);
    EXPECT_EQ(second->m_nFileNumber, 5);
}

// Files are walked by the number in their names, and the end says where a transfer stopped.
TEST_F(TransferTest, WalksFilesByTheNumberInTheirNames)
{
    const std::string source = Folder("named");
    WriteShots(source, FileType::Seg2, 2, 4);
    const auto file = [&](int number) { return ResolvePath(fmt::format("{}\\{}.dat", source, number)); };
    std::filesystem::rename(file(2), ResolvePath(source + "\\2a.dat"));
    std::filesystem::rename(file(3), ResolvePath(source + "\\a3.dat"));
    std::filesystem::rename(file(4), ResolvePath(source + "\\0004.dat"));
    const std::string destination = Folder("named-out");
    const TransferEnd end = Transfer(
        {.sourceFolder = source, .destinationFolder = destination, .input = FileType::Seg2, .output = FileType::Seg2});
    EXPECT_EQ(end.files, 3) << end.text;
    EXPECT_EQ(Names(destination), "2.dat 2.txt 3.dat 4.dat");

    const std::string limited = Folder("limited-out");
    EXPECT_EQ(Transfer({.sourceFolder = source,
                        .destinationFolder = limited,
                        .input = FileType::Seg2,
                        .output = FileType::Seg2,
                        .firstFile = 3,
                        .lastFile = 3})
                  .files,
              1);
    EXPECT_EQ(Names(limited), "3.dat 3.txt");
}

TEST_F(TransferTest, NamesTheFileWhereATransferStopped)
{
    const std::string source = Folder("cut");
    WriteShots(source, FileType::Seg2, 1, 5);
    std::filesystem::resize_file(ResolvePath(source + "\\3.dat"), 5000);
    const std::string destination = Folder("cut-out");
    const TransferEnd end = Transfer(
        {.sourceFolder = source, .destinationFolder = destination, .input = FileType::Seg2, .output = FileType::SegD});
    EXPECT_EQ(end.kind, TransferEnd::Kind::Stopped);
    EXPECT_EQ(end.text,
              "FILE TRANSFER STOPPED AT 3.dat: the file is not a whole record of its format.\n2 files transferred.");
    EXPECT_EQ(Names(destination), "1.sgd 1.txt 2.sgd");
}

// A disk without room for record 3 stops the transfer there, with the reason; the navigation list names only the
// records that the output holds.
TEST_F(TransferTest, StopsAtAFullDiskWithTheReason)
{
    const std::string source = Folder("to-full");
    WriteShots(source, FileType::Seg2, 1, 4, 3, 2 * kChannels); // 3 and 4 are three times as large
    for (const FileType output : {FileType::Seg2, FileType::SegY}) {
        SCOPED_TRACE(FileExtension(output));
        const std::string destination = Folder(fmt::format("full{}", FileExtension(output)));
        // Room for two SEG-Y records in one file and for a SEG-2 file of the smaller records, not of the larger.
        const std::int64_t room = 3600 + 2 * kChannels * (240 + 4 * kSamples) + 40'000;
        TransferEnd end;
        {
            const DiskLimit limit(static_cast<rlim_t>(room));
            end = Transfer({.sourceFolder = source, .destinationFolder = destination, .output = output});
        }
        EXPECT_EQ(end.text, "FILE TRANSFER STOPPED AT 3.dat: File too large.\n2 files transferred.");
        const std::string list = ReadTextFile(ResolvePath(destination + "\\1.txt")).value_or("");
        EXPECT_EQ(std::ranges::count(list, '\n'), 2) << list;
        if (output == FileType::SegY)
            Judge(destination + "\\1.sgy", 2);
        else
            EXPECT_EQ(Names(destination), "1.dat 1.txt 2.dat");
    }
}

// A transfer killed between a record and its line leaves its list short: the leftover check sets it right, as the
// whole transfer wrote it, and leaves a list that is right alone.
TEST_F(TransferTest, TheLeftoverCheckSetsAShortNavigationListRight)
{
    const std::string source = Folder("listed");
    SegYDiskState segY;
    for (int number = 1; number <= 3; ++number) {
        auto shot = MakeShot(FileType::Seg2, number);
        shot->m_TimeStamp = 1'700'000'000 + number * 60;
        if (number != 2)
            shot->m_SerialString = fmt::format("$GPGGA,1235{}0,0001.51,N,00001.51,W,1,08\r\n", number);
        ASSERT_TRUE(SaveToDisk(*shot, source, number, segY).Ok());
    }
    for (const FileType output : kTypes) {
        SCOPED_TRACE(FileExtension(output));
        const std::string destination = Folder(fmt::format("listed{}", FileExtension(output)));
        ASSERT_EQ(Transfer({.sourceFolder = source, .destinationFolder = destination, .output = output}).files, 3);
        const auto list = ResolvePath(destination + "\\1.txt");
        const std::string whole = ReadTextFile(list).value_or("");
        std::error_code unread;
        EXPECT_THAT(SetNavigationListsRight(destination, unread), testing::IsEmpty());
        EXPECT_FALSE(unread);

        // One record short, as a kill between the last record and its line leaves it.
        const std::string shortList = whole.substr(0, whole.rfind("3, "));
        LeaveUnfinished(list, shortList);
        const std::vector<NavigationListSetRight> setRight = SetNavigationListsRight(destination, unread);
        ASSERT_EQ(setRight.size(), 1u);
        EXPECT_EQ(setRight[0].name, "1.txt");
        EXPECT_EQ(setRight[0].records, 3);
        // The lines written are kept; the new one names the record and its time, and its position where the output
        // keeps the GPS string, as SEG-D's external header does.
        const std::string rewritten = ReadTextFile(list).value_or("");
        const std::size_t last = whole.rfind("3, ");
        EXPECT_EQ(rewritten.substr(0, last), whole.substr(0, last));
        const std::string named = whole.substr(last, whole.find(" at ", last) + 12 - last);
        EXPECT_THAT(rewritten.substr(last), testing::StartsWith(named));
        if (output == FileType::SegD) {
            EXPECT_EQ(rewritten, whole);
        }

        // Short under its own name, which no transfer gives a list that lacks a line, it is somebody's: left alone.
        ASSERT_TRUE(WriteWholeFile(list, AsBytes(shortList)));
        EXPECT_THAT(SetNavigationListsRight(destination, unread), testing::IsEmpty());
        EXPECT_EQ(ReadTextFile(list), shortList);
    }
}

// A list names the records of its own transfer: records that the folder held before it, and those of a second
// transfer with its own list, are no reason to touch a list that is whole.
TEST_F(TransferTest, TheLeftoverCheckLeavesAWholeListAmongOtherRecordsAlone)
{
    const std::string first = Folder("first");
    const std::string second = Folder("second");
    WriteShots(first, FileType::Seg2, 1, 3);
    WriteShots(second, FileType::Seg2, 10, 11);
    const std::string destination = Folder("shared");
    WriteShots(destination, FileType::Seg2, 20, 21);
    ASSERT_EQ(Transfer({.sourceFolder = first, .destinationFolder = destination}).files, 3);
    ASSERT_EQ(Transfer({.sourceFolder = second, .destinationFolder = destination}).files, 2);
    const auto list = [&](const char* name) { return ReadTextFile(ResolvePath(destination + "\\" + name)); };
    const auto lists = std::pair(list("1.txt"), list("10.txt"));
    ASSERT_TRUE(lists.first && lists.second);
    std::error_code unread;

    EXPECT_THAT(SetNavigationListsRight(destination, unread), testing::IsEmpty());
    EXPECT_EQ(std::pair(list("1.txt"), list("10.txt")), lists);

    // Short by its last record, as a kill leaves it, a list gets that record back and no other.
    const auto short1 = ResolvePath(destination + "\\1.txt");
    LeaveUnfinished(short1, lists.first->substr(0, lists.first->rfind("3, ")));
    const std::vector<NavigationListSetRight> setRight = SetNavigationListsRight(destination, unread);
    ASSERT_EQ(setRight.size(), 1u);
    EXPECT_EQ(setRight[0].name, "1.txt");
    EXPECT_EQ(setRight[0].records, 3);
    EXPECT_EQ(std::pair(list("1.txt"), list("10.txt")), lists);
}

// While a transfer writes, its SEG-Y reel and its list stay under their temporary names, and show under their own only
// once whole on the disk: a cut meets no torn record under a final name, and the next leftover check names what the
// cut left, as far as it is whole.
TEST_F(TransferTest, AReelAndItsListShowOnlyOnceWhole)
{
    const std::string source = Folder("aside");
    WriteShots(source, FileType::Seg2, 1, 4);
    const std::string destination = Folder("aside-out");
    const std::string cut = Folder("aside-cut");
    std::string during;
    const auto copy = [&](const std::string& name, std::string_view torn) {
        const auto to = ResolvePath(cut + "\\" + name);
        std::error_code missing;
        std::filesystem::copy_file(ResolvePath(destination + "\\" + name), to, missing);
        std::ofstream(to, std::ios::app) << torn;
    };
    const FileTransfer::Hooks hooks{.progress = [&](const std::string& text) {
        if (text != "Processing File 3.dat...")
            return;
        during = Names(destination);
        // A cut now, with a part of the next record and of its line on the disk.
        copy("1.sgy.partial", std::string(1000, 'x'));
        copy("1.txt.unfinished", "3, Tuesday, March 0");
    }};
    const TransferEnd end =
        FileTransfer({.sourceFolder = source, .destinationFolder = destination, .output = FileType::SegY}, *drives,
                     stop, hooks)
            .Run();
    EXPECT_EQ(end.text, "FILE TRANSFER COMPLETE!\n4 files transferred.");
    EXPECT_EQ(during, "1.sgy.partial 1.txt.unfinished");
    EXPECT_EQ(Names(destination), "1.sgy 1.txt");
    Judge(destination + "\\1.sgy", 4);

    EXPECT_EQ(DescribeLeftovers(cut, SetLeftoversRight(cut)),
              "A transfer into C:\\aside-cut was cut off before its end. It left:\n"
              "1.sgy.partial: cut back to 2 whole records, now 1.sgy\n"
              "1.txt: the navigation list, set right to name the 2 records here");
    EXPECT_EQ(Names(cut), "1.sgy 1.txt");
    Judge(cut + "\\1.sgy", 2);
    const std::string whole = ReadTextFile(ResolvePath(destination + "\\1.txt")).value_or("");
    EXPECT_EQ(ReadTextFile(ResolvePath(cut + "\\1.txt")), whole.substr(0, whole.find("3, ")));
}

// A list that a kill tore in its last line lacks that line's record: the leftover check gives the record its line in
// place of the torn one.
TEST_F(TransferTest, TheLeftoverCheckTakesATornLineForNoLine)
{
    const std::string source = Folder("torn");
    WriteShots(source, FileType::Seg2, 1, 3);
    const std::string destination = Folder("torn-out");
    ASSERT_EQ(Transfer({.sourceFolder = source, .destinationFolder = destination}).files, 3);
    const auto list = ResolvePath(destination + "\\1.txt");
    const std::string whole = ReadTextFile(list).value_or("");
    LeaveUnfinished(list, whole.substr(0, whole.rfind("3, ")) + "3, Tuesday, March 0");
    std::error_code unread;
    const std::vector<NavigationListSetRight> setRight = SetNavigationListsRight(destination, unread);
    ASSERT_EQ(setRight.size(), 1u);
    EXPECT_EQ(setRight[0].records, 3);
    EXPECT_EQ(ReadTextFile(list), whole);
}

// A list's name and its lines begin with numbers that a hand may have made too long for a file number: such a name
// names no transfer's list, and such a line begins no record's.
TEST_F(TransferTest, TheLeftoverCheckTakesNoNumberTooLargeForAFileNumber)
{
    const std::string folder = Folder("hand-made");
    const auto list = ResolvePath(folder + "\\99999999999.txt");
    ASSERT_TRUE(WriteWholeFile(UnfinishedListPath(list), AsBytes("a list of my own\n")));
    EXPECT_FALSE(HoldsUnfinishedLists(folder));
    std::error_code unread;
    EXPECT_THAT(SetNavigationListsRight(folder, unread), testing::IsEmpty());
    EXPECT_EQ(ReadTextFile(UnfinishedListPath(list)), "a list of my own\n");
    EXPECT_FALSE(std::filesystem::exists(list));
}

// A folder or a pipe under a list's unfinished name is no list: the check neither names it nor waits on the pipe for a
// writer.
TEST_F(TransferTest, TheLeftoverCheckTakesNoFolderOrPipeForAList)
{
    const std::string folder = Folder("not-lists");
    ASSERT_EQ(mkfifo(UnfinishedListPath(ResolvePath(folder + "\\1.txt")).c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(UnfinishedListPath(ResolvePath(folder + "\\2.txt"))));
    EXPECT_FALSE(HoldsUnfinishedLists(folder));
    std::error_code unread;
    EXPECT_THAT(SetNavigationListsRight(folder, unread), testing::IsEmpty());
    EXPECT_EQ(Names(folder), "1.txt.unfinished 2.txt.unfinished");
}

// A list-only transfer counts the lines of its list, and one into a folder that holds a list of the same name keeps
// the older one under another name, as its question promised.
TEST_F(TransferTest, AListOnlyTransferCountsItsLinesAndKeepsAnOlderList)
{
    const std::string longer = Folder("list-long");
    const std::string shorter = Folder("list-short");
    WriteShots(longer, FileType::Seg2, 1, 3);
    // The same records, so that their lines are the same whenever the clock's second turned.
    for (const char* name : {"1.dat", "2.dat"})
        std::filesystem::copy_file(ResolvePath(longer + "\\" + name), ResolvePath(shorter + "\\" + name));
    const std::string destination = Folder("lists");
    const auto listOnly = [&](const std::string& from) {
        return Transfer({.sourceFolder = from, .destinationFolder = destination, .navigationOnly = true});
    };
    const TransferEnd first = listOnly(longer);
    EXPECT_EQ(first.text, "FILE TRANSFER COMPLETE!\n3 records listed in 1.txt.");
    EXPECT_EQ(first.files, 0);
    const std::optional<std::string> older = ReadTextFile(ResolvePath(destination + "\\1.txt"));
    EXPECT_EQ(listOnly(shorter).text, "FILE TRANSFER COMPLETE!\n2 records listed in 1.txt.");
    EXPECT_EQ(Names(destination), "1.txt a1.txt");
    EXPECT_EQ(ReadTextFile(ResolvePath(destination + "\\a1.txt")), older);
    EXPECT_EQ(ReadTextFile(ResolvePath(destination + "\\1.txt")), older->substr(0, older->find("3, ")));
}

// Disk to tape and back: each SEG-2 file starts with its tape header and ends with a mark, and the data is closed.
TEST_F(TransferTest, CopiesDiskToTapeAndTapeToDisk)
{
    const std::string source = Folder("twelve");
    WriteShots(source, FileType::Seg2, 1, 12);
    ASSERT_TRUE(PrepareDestinationTape(*drives->Drive(0), TapeFormat::Seg2));
    TransferEnd end = Transfer({.destinationIsTape = true,
                                .destinationDrive = 0,
                                .sourceFolder = source,
                                .input = FileType::Seg2,
                                .output = FileType::Seg2});
    EXPECT_EQ(end.files, 12) << end.text;
    const std::vector<std::int64_t> blocks = Contents(0);
    std::vector<std::vector<std::int64_t>> files(1);
    for (const std::int64_t block : blocks) {
        files.back().push_back(block);
        if (block < 0)
            files.emplace_back();
    }
    ASSERT_EQ(files.size(), 14u); // twelve files, the closing mark, and nothing after it
    for (int file = 0; file < 12; ++file)
        EXPECT_EQ(files[static_cast<std::size_t>(file)].front(), 144) << file;
    EXPECT_THAT(files[12], ElementsAre(-1));

    const std::string destination = Folder("twelve-out");
    drives->Drive(0)->Device().Rewind();
    end = Transfer({.sourceIsTape = true,
                    .sourceDrive = 0,
                    .destinationFolder = destination,
                    .input = FileType::Seg2,
                    .output = FileType::SegD});
    EXPECT_EQ(end.text, "FILE TRANSFER COMPLETE!\n12 files transferred.");
    for (int number = 1; number <= 12; ++number)
        ExpectSignal(*ReadFile(fmt::format("{}\\{}.sgd", destination, number), FileType::SegD));
}

// A copy from tape to disk ends at the end of the tape's data, in each format, and only its own end tells the operator.
TEST_F(TransferTest, EndsACopyFromTapeAtTheEndOfTheDataWithoutAnError)
{
    const std::string source = Folder("three");
    WriteShots(source, FileType::Seg2, 1, 3);
    for (const FileType type : kTypes) {
        CScsiDevice& tape = drives->Drive(0)->Device();
        ASSERT_EQ(tape.Rewind(), kIoOk);
        ASSERT_EQ(tape.Erase(false), kIoOk);
        ASSERT_EQ(WriteToTape(source, type), 3);
        ASSERT_EQ(tape.Rewind(), kIoOk);
        frame.Clear();
        const TransferEnd end = Transfer({.sourceIsTape = true,
                                          .sourceDrive = 0,
                                          .destinationFolder = Folder(fmt::format("back{}", static_cast<int>(type))),
                                          .input = type,
                                          .output = FileType::Seg2});
        EXPECT_EQ(end.text, "FILE TRANSFER COMPLETE!\n3 files transferred.") << FileExtension(type);
        EXPECT_THAT(frame.Boxes(), testing::IsEmpty()) << FileExtension(type);
    }
}

// A blank source tape completes a copy with nothing to transfer, and says that the tape was blank; on a single drive
// it asks for no destination tape.
TEST_F(TransferTest, ACopyFromABlankTapeSaysThatTheTapeWasBlank)
{
    CScsiDevice& tape = drives->Drive(0)->Device();
    ASSERT_EQ(tape.Rewind(), kIoOk);
    ASSERT_EQ(tape.Erase(false), kIoOk);
    ASSERT_EQ(tape.Rewind(), kIoOk);
    const TransferRequest requests[] = {
        {.sourceIsTape = true, .sourceDrive = 0, .destinationFolder = Folder("from-blank")},
        {.sourceIsTape = true, .destinationIsTape = true, .sourceDrive = 0, .destinationDrive = 0},
    };
    for (const TransferRequest& request : requests) {
        frame.Clear();
        const TransferEnd end = Transfer(request);
        EXPECT_EQ(end.kind, TransferEnd::Kind::Complete);
        EXPECT_EQ(end.text, "FILE TRANSFER COMPLETE!\nTHE SOURCE TAPE IS BLANK.\n0 files transferred.");
        EXPECT_THAT(frame.Boxes(), testing::IsEmpty());
    }
}

// A last record that a kill or a full tape cut short on the tape stops a copy in every format, with the reason in
// words; the records before it are copied.
TEST_F(TransferTest, SaysThatTheLastRecordOnATapeWasCutShort)
{
    const std::string source = Folder("three");
    WriteShots(source, FileType::Seg2, 1, 3);
    enum class Cut { ByMarks, ByBlank };
    int run = 0;
    for (const FileType type : kTypes) {
        for (const Cut cut : {Cut::ByMarks, Cut::ByBlank}) {
            SCOPED_TRACE(fmt::format("{}, {}", FileExtension(type), cut == Cut::ByMarks ? "marks" : "blank"));
            CScsiDevice& tape = drives->Drive(0)->Device();
            ASSERT_EQ(tape.Rewind(), kIoOk);
            ASSERT_EQ(tape.Erase(false), kIoOk);
            ASSERT_EQ(WriteToTape(source, type), 3);
            // Two traces into the third record: a SEG-Y reel runs its records together, the others end each file
            // with a mark.
            ASSERT_EQ(tape.Rewind(), kIoOk);
            if (type == FileType::SegY)
                ASSERT_EQ(tape.TapeSpace(TapeDevice::SpaceCode::Blocks, 2 + 2 * kChannels + 2), kIoOk);
            else {
                ASSERT_EQ(tape.TapeSpace(TapeDevice::SpaceCode::FileMarks, 2), kIoOk);
                ASSERT_EQ(tape.TapeSpace(TapeDevice::SpaceCode::Blocks, type == FileType::Seg2 ? 6 : 3), kIoOk);
            }
            if (cut == Cut::ByMarks)
                ASSERT_EQ(tape.WriteFileMarks(2), kIoOk);
            else
                ASSERT_EQ(tape.Erase(false), kIoOk);
            ASSERT_EQ(tape.Rewind(), kIoOk);
            tape.ForgetTape();
            frame.Clear();

            const std::string destination = Folder(fmt::format("torn{}", ++run));
            const TransferEnd end = Transfer({.sourceIsTape = true,
                                              .sourceDrive = 0,
                                              .destinationFolder = destination,
                                              .input = type,
                                              .output = FileType::Seg2});
            EXPECT_EQ(end.kind, TransferEnd::Kind::Stopped);
            EXPECT_EQ(end.text, fmt::format("FILE TRANSFER STOPPED AT the file after file 2: the record is cut short "
                                            "{}.\n2 files transferred.",
                                            cut == Cut::ByMarks ? "by a file mark" : "where the recorded data end"));
            EXPECT_EQ(Names(destination), "1.dat 2.dat");
            // The reader, which QV shares, says it in words too; a SEG-Y reader takes the cut for the end of its reel.
            if (type != FileType::SegY) {
                EXPECT_THAT(frame.Boxes(), ElementsAre(HasSubstr("Unable to read tape: the record is cut short")));
            }
        }
    }
}

// Appending finds the end of the data, and closes it again.
TEST_F(TransferTest, AppendsBehindTheDataOfATape)
{
    const std::string first = Folder("three");
    WriteShots(first, FileType::Seg2, 1, 3);
    const std::string second = Folder("two");
    WriteShots(second, FileType::Seg2, 4, 5);
    const TransferRequest toTape{
        .destinationIsTape = true, .destinationDrive = 0, .input = FileType::Seg2, .output = FileType::Seg2};
    TransferRequest request = toTape;
    request.sourceFolder = first;
    ASSERT_TRUE(PrepareDestinationTape(*drives->Drive(0), TapeFormat::Seg2));
    EXPECT_EQ(Transfer(request).files, 3);
    frame.Answer({BoxAnswer::No}); // not blank: append
    ASSERT_TRUE(PrepareDestinationTape(*drives->Drive(0), TapeFormat::Seg2));
    request.sourceFolder = second;
    EXPECT_EQ(Transfer(request).files, 2);

    const std::vector<std::int64_t> blocks = Contents(0);
    EXPECT_EQ(std::ranges::count(blocks, -1), 6);
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(blocks[blocks.size() - 1], -1);
    EXPECT_EQ(blocks[blocks.size() - 2], -1);
    std::vector<int> numbers;
    for (const auto& record : ReadTape(drives->Drive(0)->Device(), FileType::Seg2))
        numbers.push_back(record->m_nFileNumber);
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 4, 5));

    frame.Answer({BoxAnswer::No});
    EXPECT_FALSE(PrepareDestinationTape(*drives->Drive(0), TapeFormat::SegD));
    EXPECT_THAT(frame.Boxes().back(), HasSubstr("UNABLE TO MIX FILE TYPES ON ONE TAPE"));
}

// SEG-Y reels on tape: one mark between two reels, two at the end; each reel reads back whole.
TEST_F(TransferTest, AppendsASegYReelBehindAnother)
{
    const std::string first = Folder("reel-a");
    WriteShots(first, FileType::Seg2, 1, 3);
    const std::string second = Folder("reel-b");
    WriteShots(second, FileType::Seg2, 4, 5, 4, 1);
    TransferRequest request{
        .destinationIsTape = true, .destinationDrive = 0, .input = FileType::Seg2, .output = FileType::SegY};
    request.sourceFolder = first;
    ASSERT_TRUE(PrepareDestinationTape(*drives->Drive(0), TapeFormat::SegY));
    EXPECT_EQ(Transfer(request).files, 3);
    frame.Answer({BoxAnswer::No});
    ASSERT_TRUE(PrepareDestinationTape(*drives->Drive(0), TapeFormat::SegY));
    request.sourceFolder = second;
    EXPECT_EQ(Transfer(request).files, 2);

    const std::vector<std::int64_t> blocks = Contents(0);
    std::vector<std::size_t> marks;
    for (std::size_t index = 0; index < blocks.size(); ++index)
        if (blocks[index] < 0)
            marks.push_back(index);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[1] + 1, blocks.size() - 1);
    EXPECT_EQ(marks[2], blocks.size() - 1);
    EXPECT_EQ(blocks[0], 3200);
    EXPECT_EQ(blocks[marks[0] + 1], 3200);
    std::vector<int> numbers;
    for (const auto& record : ReadTape(drives->Drive(0)->Device(), FileType::SegY))
        numbers.push_back(record->m_nFileNumber);
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 4, 5));
}

// Two reels of a tape that start at the same file number: the second goes into a file of its own, with a letter, and
// all of its records go there.
TEST_F(TransferTest, KeepsASecondReelOfTheSameNameTogetherOnDisk)
{
    const std::string first = Folder("same-a");
    WriteShots(first, FileType::Seg2, 1, 3);
    const std::string second = Folder("same-b");
    WriteShots(second, FileType::Seg2, 1, 2);
    TransferRequest toTape{
        .destinationIsTape = true, .destinationDrive = 0, .input = FileType::Seg2, .output = FileType::SegY};
    toTape.sourceFolder = first;
    ASSERT_TRUE(PrepareDestinationTape(*drives->Drive(0), TapeFormat::SegY));
    EXPECT_EQ(Transfer(toTape).files, 3);
    frame.Answer({BoxAnswer::No}); // append
    ASSERT_TRUE(PrepareDestinationTape(*drives->Drive(0), TapeFormat::SegY));
    toTape.sourceFolder = second;
    EXPECT_EQ(Transfer(toTape).files, 2);

    drives->Drive(0)->Device().Rewind();
    drives->Drive(0)->Device().ForgetTape();
    const std::string destination = Folder("same-out");
    const TransferEnd end = Transfer({.sourceIsTape = true,
                                      .sourceDrive = 0,
                                      .destinationFolder = destination,
                                      .input = FileType::SegY,
                                      .output = FileType::SegY});
    EXPECT_EQ(end.files, 5) << end.text;
    EXPECT_EQ(Names(destination), "1.sgy a1.sgy");
    Judge(destination + "\\1.sgy", 3);
    Judge(destination + "\\a1.sgy", 2);
}

// One drive: the tape goes to disk, the operator changes tapes, the files go onto the new one. The source tape is
// never written on.
TEST_F(TransferTest, CopiesATapeInOneDrive)
{
    const auto sourceTape = FillTape(5);
    stop.Set(); // Cancel before the first record
    EXPECT_EQ(Transfer(oneDriveCopy).kind, TransferEnd::Kind::Cancelled);
    EXPECT_EQ(ReadWholeFile(TestHome() / "tape0"), sourceTape);
    stop.Reset();

    // The operator's hands: the insert question is answered once the blank tape is in.
    frame.Answer({BoxAnswer::Ok, BoxAnswer::Yes});
    drives->Drive(0)->Device().Rewind();
    SimulatedTapeDrive& drive = *tapes[0];
    std::jthread hands([&drive](std::stop_token stopped) {
        while (!stopped.stop_requested() && drive.HasTape())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        drive.LoadTapeFile(TestHome() / "new-tape");
    });
    const TransferEnd end = Transfer(oneDriveCopy);
    EXPECT_EQ(end.text, "FILE TRANSFER COMPLETE!\n5 files transferred.");
    EXPECT_EQ(ReadWholeFile(TestHome() / "tape0"), sourceTape);
    std::vector<int> numbers;
    for (const auto& record : ReadTape(drives->Drive(0)->Device(), FileType::Seg2)) {
        numbers.push_back(record->m_nFileNumber);
        ExpectSignal(*record);
    }
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 4, 5));
}

// Cancel also ends the wait for the second tape, which never comes; the first one is left as it was.
TEST_F(TransferTest, CancelEndsTheWaitForTheSecondTape)
{
    const auto sourceTape = FillTape(2);
    frame.Answer({BoxAnswer::Ok});
    FileTransfer transfer(oneDriveCopy, *drives, stop, {.progress = [this](const std::string& text) {
                              if (text == "Waiting for tape drive ready...")
                                  stop.Set();
                          }});
    const TransferEnd end = transfer.Run();
    EXPECT_EQ(end.kind, TransferEnd::Kind::Cancelled);
    EXPECT_FALSE(tapes[0]->HasTape());
    tapes[0]->LoadTape();
    EXPECT_EQ(ReadWholeFile(TestHome() / "tape0"), sourceTape);
}

// SEG-D cannot state 31.25 us: the operator is asked once, and later such records follow the answer.
TEST_F(TransferTest, AsksOnceAboutIntervalsThatSegDCannotState)
{
    const std::string source = Folder("fast");
    SegYDiskState segY;
    for (int number = 1; number <= 3; ++number) {
        auto shot = MakeShot(FileType::Seg2, number);
        shot->m_nSampleIntervalNs = number == 2 ? kIntervalNs : 31'250;
        ASSERT_TRUE(SaveToDisk(*shot, source, number, segY).Ok());
    }
    struct Case {
        std::vector<BoxAnswer> answers;
        int questions;
        int written;
        TransferEnd::Kind end;
    };
    const Case cases[] = {
        {{BoxAnswer::Yes}, 1, 1, TransferEnd::Kind::Complete}, // skip them
        // The writer cannot state their interval, so what is not skipped stops the transfer.
        {{BoxAnswer::No}, 1, 0, TransferEnd::Kind::Cancelled},
    };
    int run = 0;
    for (const Case& test : cases) {
        frame.Clear();
        for (const BoxAnswer answer : test.answers)
            frame.Answer({answer});
        const std::string destination = Folder(fmt::format("fast-out{}", ++run));
        const TransferEnd end = Transfer({.sourceFolder = source,
                                          .destinationFolder = destination,
                                          .input = FileType::Seg2,
                                          .output = FileType::SegD});
        EXPECT_EQ(end.kind, test.end) << run;
        EXPECT_EQ(end.files, test.written) << run;
        EXPECT_EQ(std::ranges::count_if(
                      frame.Boxes(),
                      [](const std::string& box) { return box.find("SEG D does not support") != std::string::npos; }),
                  test.questions)
            << run;
    }
}

// Every record file of the type under its final name in the folder is whole: a SEG-2 or SEG-D file reads, and a SEG-Y
// file holds whole records alone, each of which reads. Gives the records found.
int ExpectOnlyWholeRecords(const std::string& folder, FileType type)
{
    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(folder))) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != FileExtension(type))
            continue;
        auto record = MakeTestRecord(1, 16);
        record->m_fileType = type;
        record->m_SegY.headersFollow = true;
        record->m_SegY.readPosition = kSegYFirstRecordOffset;
        int inFile = 0;
        for (IoStatus status; (status = ReadFromDisk(*record, path, TapeReadOptions())) == kIoOk;) {
            ++inFile;
            TapeFixture::ExpectSignal(*record);
            if (type != FileType::SegY)
                break;
        }
        EXPECT_GT(inFile, 0) << path;
        if (type == FileType::SegY) {
            const auto bytes = std::filesystem::file_size(entry.path()) - kSegYFirstRecordOffset;
            EXPECT_EQ(bytes, inFile * TapeFixture::kChannels * (240u + 4u * TapeFixture::kSamples)) << path;
            Judge(StoredPath(entry.path()), inFile);
        }
        records += inFile;
    }
    return records;
}

// A transfer killed at any point leaves no torn record under a final name; what it left under a temporary one is cut
// back to its whole records and named, or removed, and then every record that reached the disk is there.
TEST_F(TransferTest, AKilledTransferLeavesOnlyWholeRecordsUnderFinalNames)
{
    constexpr int kRecords = 12;
    constexpr int kKills = 20;
    const std::string source = Folder("to-kill");
    WriteShots(source, FileType::Seg2, 1, kRecords);
    std::mt19937 random(36);
    int leftBehind = 0;
    for (const FileType output : kTypes) {
        SCOPED_TRACE(FileExtension(output));
        const auto request = [&](const std::string& destination) {
            return TransferRequest{.sourceFolder = source, .destinationFolder = destination, .output = output};
        };
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(Transfer(request(Folder(fmt::format("whole{}", FileExtension(output))))).files, kRecords);
        const auto whole = std::chrono::steady_clock::now() - started;

        for (int run = 0; run < kKills; ++run) {
            const std::string destination = Folder(fmt::format("killed{}-{}", FileExtension(output), run));
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Transfer(request(destination));
                _exit(0);
            }
            // Each kill lands while the transfer writes: after its first file has appeared, however slow the start.
            Eventually([&] {
                std::error_code ignored;
                return !std::filesystem::is_empty(destination, ignored);
            });
            std::this_thread::sleep_for(std::uniform_int_distribution<std::int64_t>(0, whole.count())(random) *
                                        std::chrono::steady_clock::duration(1));
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);

            const int named = ExpectOnlyWholeRecords(destination, output);
            const FolderLeftovers found = SetLeftoversRight(destination);
            leftBehind += static_cast<int>(found.records.size());
            const int recovered = ExpectOnlyWholeRecords(destination, output);
            EXPECT_GE(recovered, named);
            EXPECT_THAT(Names(destination), testing::Not(HasSubstr(".partial")));
            EXPECT_THAT(Names(destination), testing::Not(HasSubstr(".unfinished")));
            for (const InterruptedWrite& write : found.records)
                EXPECT_EQ(write.named.empty(), write.wholeRecords == 0) << write.found;
            // The list then names each record file of the folder; a SEG-Y reel's records share a file.
            if (output != FileType::SegY && !std::filesystem::is_empty(ResolvePath(destination))) {
                std::vector<int> files;
                for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(destination)))
                    if (entry.path().extension() == FileExtension(output))
                        files.push_back(std::stoi(entry.path().stem().string()));
                std::ranges::sort(files);
                std::vector<int> listed;
                const std::string list = ReadTextFile(ResolvePath(destination + "\\1.txt")).value_or("");
                for (std::size_t line = 0; line < list.size(); line = list.find('\n', line) + 1)
                    listed.push_back(std::atoi(list.c_str() + line));
                EXPECT_EQ(listed, files) << list;
            }
        }
    }
    // Some kills must have met a record on its way, or the recovery was never tried. A format whose records take a
    // millisecond to write may be missed by all of its kills on a busy machine; all three together are not.
    EXPECT_GT(leftBehind, 0) << "no kill met a record on its way";
}

// A record's line begins with its file number and time as the writer puts them; a further sentence of a GPS string,
// or anything else, goes on with the line before.
TEST(NavigationList, TellsTheLineThatBeginsARecords)
{
    struct Case {
        const char* line;
        std::optional<int> number;
    };
    const Case cases[] = {
        {"1, Tuesday, March 05, 2024 at 14:05:59\n", 1},
        {"12, Tuesday, March 05, 2024 at 14:05:59, 90, -90, $GPGGA,123519,0001.51,N,00001.51,W\r\n", 12},
        {"$GPRMC,123519,A,0001.51,N,00001.51,W\r\n", std::nullopt},
        {"99999999999, Tuesday, March 05, 2024 at 14:05:59\n", std::nullopt},
        {"-1, Tuesday, March 05, 2024 at 14:05:59\n", std::nullopt},
        {"1, Tuesday, March 05, 2024 at 14:05\n", std::nullopt},
        {"1, Tuesday, March 05, 2024 at 14:05:59", std::nullopt},
        {"1, 2, 3\n", std::nullopt},
    };
    for (const Case& test : cases)
        EXPECT_EQ(NavigationList::NumberOfLine(test.line), test.number) << test.line;
}

TEST(NavigationList, ReadsTheFirstGpggaSentence)
{
    struct Case {
        const char* text;
        std::optional<GpsPosition> position;
    };
    const Case cases[] = {
        {"$GPGGA,123519,0001.51,N,00001.51,W,1,08,0.9,545.4,M,46.9,M,,*47\r\n", GpsPosition{90, -90}},
        {"$GPGGA,123519,4807.038,S,01131.000,E,1,08\r\n", GpsPosition{-(48 * 3600 + 7 * 60 + 2), 11 * 3600 + 31 * 60}},
        {"junk $GPRMC,1,2 $GPGGA,1,0000.00,n,00000.50,w,1\r\n", GpsPosition{0, -30}},
        {"$GPGGA,123519,48,N\r\n", std::nullopt},
        {"no sentence here", std::nullopt},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ParseGpggaPosition(test.text), test.position) << test.text;
}

} // namespace
