#include "platform/event.h"
#include "platform/text.h"
#include "support/faults/failed_calls.h"
#include "support/faults/recorded_calls.h"
#include "tape/transfer/file_transfer.h"
#include "tape/transfer/leftover_check.h"
#include "tape/transfer/navigation_list.h"
#include "tape/transfer/navigation_repair.h"
#include "tests/tape/tape_fixture.h"

#include <fmt/format.h>

#include <map>

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

struct NavigationFaultsTest : TapeFixture {
    TransferEnd Transfer(const TransferRequest& request) { return FileTransfer(request, *drives, stop, {}).Run(); }

    static int Lines(const std::string& list)
    {
        const auto text = ReadTextFile(ResolvePath(list));
        return text ? static_cast<int>(std::ranges::count(*text, '\n')) : -1;
    }

    // Records 1 to 3 whose GPS strings hold two sentences each, as a receiver that sends GGA and RMC gives them.
    static void WriteShotsWithGps(const std::string& folder)
    {
        SegYDiskState segY;
        for (int number = 1; number <= 3; ++number) {
            auto shot = MakeShot(FileType::Seg2, number);
            shot->m_TimeStamp = 1'700'000'000 + number * 60;
            shot->m_SerialString = fmt::format(
                "$GPGGA,1235{0}0,0001.5{0},N,00001.51,W,1,08\r\n$GPRMC,1235{0}0,A,0001.5{0},N,00001.51,W\r\n", number);
            ASSERT_TRUE(SaveToDisk(*shot, folder, number, segY).Ok());
        }
    }

    // The list of the first `records` records of a list, each record's line with all of its sentences.
    static std::string FirstLines(const std::string& list, int records)
    {
        if (records == 0)
            return "";
        const std::size_t next = list.find(fmt::format("\n{}, ", records + 1));
        return next == std::string::npos ? list : list.substr(0, next + 1);
    }

    // The lines of a list's first `kept` records, and after them those of the next `added` records as the leftover
    // check makes them from the records in `output`: with the position and the GPS string where the format keeps the
    // string, as SEG-D does, else with the number and time alone.
    static std::string ListedThen(const std::string& list, int kept, int added, FileType output)
    {
        if (output == FileType::SegD)
            return FirstLines(list, kept + added);
        std::string lines = FirstLines(list, kept);
        for (int record = kept + 1; record <= kept + added; ++record) {
            const std::size_t start = FirstLines(list, record - 1).size();
            lines += list.substr(start, list.find(", ", list.find(" at ", start)) - start) + "\n";
        }
        return lines;
    }

    // The list of the folder, under its name or else under its unfinished one.
    static std::optional<std::string> ListOf(const std::string& folder)
    {
        const auto list = ResolvePath(folder + "\\1.txt");
        return std::filesystem::exists(list) ? ReadTextFile(list) : ReadTextFile(UnfinishedListPath(list));
    }

    FakeFrame frame;
    std::unique_ptr<CTapeManager> drives = MakeDrives(0);
    Event stop{Event::Mode::Manual};
};

// Each call of the list's road failed once: the transfer stops and says why, never COMPLETE, and the next one works.
TEST_F(NavigationFaultsTest, AFailureOfTheListStopsTheTransferWithTheReason)
{
    const std::string source = Folder("shots");
    WriteShots(source, FileType::Seg2, 1, 3);
    // The count is of what the output holds: the record files, or the list's lines where only the list is written.
    struct Case {
        FailedCall call;
        const char* text;
        const char* listOnly;
    };
    const Case cases[] = {
        {{.kind = "open", .path = "1.txt"},
         "FILE TRANSFER STOPPED AT 1.dat: the navigation list 1.txt cannot be made: Input/output error.\n",
         "0 files transferred."},
        {{.kind = "write", .path = "1.txt", .nth = 2, .error = "ENOSPC"},
         "FILE TRANSFER STOPPED AT 2.dat: the navigation list 1.txt lacks its line: the disk is full.\n",
         "1 records listed in 1.txt."},
        {{.kind = "fdatasync", .path = "1.txt"},
         "FILE TRANSFER STOPPED AT the navigation list 1.txt: Input/output error.\n",
         "The navigation list 1.txt was not named: Input/output error."},
        {{.kind = "close", .path = "1.txt"},
         "FILE TRANSFER STOPPED AT the navigation list 1.txt: Input/output error.\n",
         "The navigation list 1.txt was not named: Input/output error."},
        {{.kind = "rename", .path = "1.txt"},
         "FILE TRANSFER STOPPED AT the navigation list 1.txt: Input/output error.\n",
         "The navigation list 1.txt was not named: Input/output error."},
    };
    int run = 0;
    for (const bool navigationOnly : {false, true}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(fmt::format("{} {}{}", test.call.kind, test.call.nth, navigationOnly ? ", list only" : ""));
            const auto request = [&](const std::string& destination) {
                return TransferRequest{.sourceFolder = source,
                                       .destinationFolder = destination,
                                       .input = FileType::Seg2,
                                       .output = FileType::Seg2,
                                       .navigationOnly = navigationOnly};
            };
            const auto log = TestHome() / fmt::format("failed{}.txt", ++run);
            ASSERT_TRUE(FailCallsHere({test.call}, log));
            const TransferEnd end = Transfer(request(Folder(fmt::format("out{}", run))));
            FailCallsHere({});
            EXPECT_THAT(FailuresMade(log), Not(IsEmpty())) << "the fault was never met";
            EXPECT_EQ(end.kind, TransferEnd::Kind::Stopped);
            const int files = test.call.kind == "open" ? 0 : test.call.kind == "write" ? 2 : 3;
            EXPECT_EQ(end.text,
                      test.text + (navigationOnly ? test.listOnly : fmt::format("{} files transferred.", files)));
            // What the list holds, under its name or not, is whole lines.
            const auto list = ResolvePath(Folder(fmt::format("out{}", run)) + "\\1.txt");
            const std::string lines = ReadTextFile(list).value_or(ReadTextFile(UnfinishedListPath(list)).value_or(""));
            EXPECT_TRUE(lines.empty() || lines.back() == '\n') << lines;

            const std::string again = Folder(fmt::format("again{}", run));
            const TransferEnd next = Transfer(request(again));
            EXPECT_EQ(next.text, navigationOnly ? "FILE TRANSFER COMPLETE!\n3 records listed in 1.txt."
                                                : "FILE TRANSFER COMPLETE!\n3 files transferred.");
            EXPECT_EQ(Lines(again + "\\1.txt"), 3);
        }
    }
}

// A transfer whose list failed leaves it unfinished with every line that it holds, and the next transfer's leftover
// check keeps them all and gives each record in the output its line, judged by what the list and the records hold; a
// list whose records are in another folder stays as it is.
TEST_F(NavigationFaultsTest, TheLeftoverCheckKeepsEveryLineOfAFailedList)
{
    const std::string source = Folder("gps");
    WriteShotsWithGps(source);
    ASSERT_EQ(Transfer({.sourceFolder = source, .destinationFolder = Folder("whole"), .navigationOnly = true}).kind,
              TransferEnd::Kind::Complete);
    const std::string whole = ListOf("C:\\whole").value_or("");
    ASSERT_EQ(std::ranges::count(whole, '\n'), 6) << whole;

    struct Case {
        FileType output;
        bool navigationOnly;
        FailedCall call;
        const char* left; // what the check says of the list
        int kept;         // records whose lines the failed list held, and keeps
        int added;        // records whose lines the check adds
    };
    const FailedCall firstLine{.kind = "write", .path = "1.txt"};
    const FailedCall secondLine{.kind = "write", .path = "1.txt", .nth = 2, .error = "ENOSPC"};
    const FailedCall name{.kind = "rename", .path = "1.txt"};
    const Case cases[] = {
        // A line that could not be written, of a record that is in the output.
        {FileType::Seg2, false, firstLine, "1.txt: the navigation list, set right to name the 1 records here", 0, 1},
        {FileType::Seg2, false, secondLine, "1.txt: the navigation list, set right to name the 2 records here", 1, 1},
        {FileType::SegD, false, firstLine, "1.txt: the navigation list, set right to name the 1 records here", 0, 1},
        {FileType::SegD, false, secondLine, "1.txt: the navigation list, set right to name the 2 records here", 1, 1},
        {FileType::SegY, false, secondLine, "1.txt: the navigation list, set right to name the 2 records here", 1, 1},
        // Cut before the list's name.
        {FileType::Seg2, false, name, "1.txt: the navigation list, set right to name the 3 records here", 3, 0},
        {FileType::SegD, false, name, "1.txt: the navigation list, set right to name the 3 records here", 3, 0},
        {FileType::SegY, false, name, "1.txt: the navigation list, set right to name the 3 records here", 3, 0},
        // Records in another folder.
        {FileType::Seg2,
         true,
         {.kind = "fdatasync", .path = "1.txt"},
         "1.txt.unfinished: the navigation list, left unfinished as it is: its records are not in this folder",
         3,
         0},
        {FileType::Seg2, true, secondLine, "", 1, 0},
    };
    int run = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(fmt::format("{} {} to {}{}", test.call.kind, test.call.nth, FileExtension(test.output),
                                 test.navigationOnly ? ", list only" : ""));
        const std::string destination = Folder(fmt::format("failed{}", ++run));
        const auto log = TestHome() / fmt::format("failed{}.txt", run);
        ASSERT_TRUE(FailCallsHere({test.call}, log));
        const TransferEnd end = Transfer({.sourceFolder = source,
                                          .destinationFolder = destination,
                                          .output = test.output,
                                          .navigationOnly = test.navigationOnly});
        FailCallsHere({});
        EXPECT_THAT(FailuresMade(log), Not(IsEmpty())) << "the fault was never met";
        EXPECT_EQ(end.kind, TransferEnd::Kind::Stopped);

        const std::string left = DescribeLeftovers(destination, SetLeftoversRight(destination));
        if (*test.left)
            EXPECT_THAT(left, HasSubstr(test.left));
        else
            EXPECT_EQ(left, "");
        EXPECT_EQ(ListOf(destination), ListedThen(whole, test.kept, test.added, test.output));
    }
}

// A transfer cut off while it named its reels leaves the second one aside. Where the leftover check cannot set that
// reel right either, it cannot see the records that the list names after the first reel's: the list stays as it is,
// and the reel's own words say why. Once the reel is set right, so is the list.
TEST_F(NavigationFaultsTest, AListWhoseRecordsAreInAReelLeftAsideStaysAsItIs)
{
    const std::string source = Folder("two-reels");
    WriteShots(source, FileType::Seg2, 1, 5, 4, 1); // 4 and 5 have one more channel, and a reel of their own
    const std::string whole = Folder("two-reels-out");
    ASSERT_EQ(Transfer({.sourceFolder = source, .destinationFolder = whole, .output = FileType::SegY}).files, 5);
    const std::string list = ReadTextFile(ResolvePath(whole + "\\1.txt")).value_or("");
    const FailedCall cases[] = {
        {.kind = "open", .path = "4.sgy.partial", .error = "EACCES"},
        {.kind = "truncate", .path = "4.sgy.partial"},
        {.kind = "fdatasync", .path = "4.sgy.partial"},
        {.kind = "rename", .path = "4.sgy.partial"},
    };
    int run = 0;
    for (const FailedCall& call : cases) {
        SCOPED_TRACE(call.kind);
        const std::string cut = Folder(fmt::format("cut{}", ++run));
        const auto copy = [&](const char* from, const std::string& to) {
            std::filesystem::copy_file(ResolvePath(whole + "\\" + from), ResolvePath(cut + "\\" + to));
        };
        copy("1.sgy", "1.sgy");
        copy("4.sgy", "4.sgy.partial");
        copy("1.txt", "1.txt.unfinished");

        const auto log = TestHome() / fmt::format("reel{}.txt", run);
        ASSERT_TRUE(FailCallsHere({call}, log));
        const std::string left = DescribeLeftovers(cut, SetLeftoversRight(cut));
        FailCallsHere({});
        EXPECT_THAT(FailuresMade(log), Not(IsEmpty())) << "the fault was never met";
        EXPECT_THAT(left, HasSubstr("\n1.txt.unfinished: the navigation list, left unfinished as it is: its records "
                                    "are in 4.sgy.partial"));
        EXPECT_EQ(ReadTextFile(ResolvePath(cut + "\\1.txt.unfinished")), list);

        EXPECT_EQ(DescribeLeftovers(cut, SetLeftoversRight(cut)),
                  fmt::format("A transfer into {} was cut off before its end. It left:\n"
                              "4.sgy.partial: cut back to 2 whole records, now 4.sgy\n"
                              "1.txt: the navigation list, set right to name the 5 records here",
                              cut));
        EXPECT_EQ(ReadTextFile(ResolvePath(cut + "\\1.txt")), list);
    }
}

// A cut between two sentences of the last line's GPS string leaves a line that ends as a whole one. Where the output
// keeps the string, as SEG-D does, the check gives the line its later sentences back from the record.
TEST_F(NavigationFaultsTest, TheLeftoverCheckGivesATornLastLineItsLaterSentences)
{
    const std::string source = Folder("gps");
    WriteShotsWithGps(source);
    for (const FileType output : {FileType::Seg2, FileType::SegD}) {
        SCOPED_TRACE(FileExtension(output));
        const std::string destination = Folder(fmt::format("torn{}", FileExtension(output)));
        ASSERT_EQ(Transfer({.sourceFolder = source, .destinationFolder = destination, .output = output}).files, 3);
        const auto list = ResolvePath(destination + "\\1.txt");
        const std::string whole = ReadTextFile(list).value_or("");
        const std::string torn = whole.substr(0, whole.rfind("$GPRMC"));
        LeaveUnfinished(list, torn);
        std::error_code unread;
        ASSERT_THAT(SetNavigationListsRight(destination, unread), testing::SizeIs(1));
        EXPECT_EQ(ReadTextFile(list), output == FileType::SegD ? whole : torn);
    }
}

// How often each file was opened while `act` ran, by its name: from the calls that the call recorder noted.
std::map<std::string, int> OpensWhile(const std::function<void()>& act)
{
    const auto records = TestHome() / "opens.rec";
    std::filesystem::remove(records);
    EXPECT_TRUE(RecordCallsHere(TestHome(), records)) << "the call recorder is not loaded";
    act();
    RecordCallsHere({});
    const std::string calls = ReadTextFile(records).value_or("");
    std::map<std::string, int> opens;
    // Each call is a line of fields separated by tabs, its path last; a write's line is followed by its bytes.
    for (std::size_t at = 0; at < calls.size();) {
        const std::size_t end = calls.find('\n', at);
        const std::vector<std::string_view> fields = Split(std::string_view(calls).substr(at, end - at), '\t');
        at = end + 1;
        if (fields[0] == "write")
            at += std::stoul(std::string(fields[3]));
        else if (fields[0] == "open")
            ++opens[std::filesystem::path(fields.back()).filename().string()];
    }
    return opens;
}

// The leftover check reads a record only for an unfinished list whose run holds it, and then once for all such lists;
// at every OK of the transfer dialog it looks at a folder whose lists were all named whole by their transfers.
TEST_F(NavigationFaultsTest, TheLeftoverCheckReadsARecordOnlyForAnUnfinishedListAndOnce)
{
    const std::string destination = Folder("three-lists");
    for (const int first : {1, 10, 20}) {
        const std::string source = Folder(fmt::format("from{}", first));
        WriteShots(source, FileType::Seg2, first, first + 2);
        ASSERT_EQ(Transfer({.sourceFolder = source, .destinationFolder = destination}).files, 3);
    }
    const auto recordOpens = [&](const std::map<std::string, int>& opens) {
        std::map<std::string, int> records;
        for (const auto& [name, count] : opens)
            if (name.ends_with(".dat"))
                records[name] = count;
        return records;
    };
    EXPECT_THAT(recordOpens(OpensWhile([&] { SetLeftoversRight(destination); })), IsEmpty());

    // Lists 1 and 20 short by their last line, as a kill leaves them.
    for (const int first : {1, 20}) {
        const auto list = ResolvePath(fmt::format("{}\\{}.txt", destination, first));
        const std::string whole = ReadTextFile(list).value_or("");
        LeaveUnfinished(list, whole.substr(0, whole.rfind(fmt::format("{}, ", first + 2))));
    }
    std::vector<NavigationListSetRight> setRight;
    const std::map<std::string, int> opens = OpensWhile([&] { setRight = SetLeftoversRight(destination).lists; });
    EXPECT_THAT(recordOpens(opens), testing::ElementsAre(testing::Pair("1.dat", 1), testing::Pair("2.dat", 1),
                                                         testing::Pair("20.dat", 1), testing::Pair("21.dat", 1),
                                                         testing::Pair("22.dat", 1), testing::Pair("3.dat", 1)));
    ASSERT_EQ(setRight.size(), 2u);
    EXPECT_EQ(setRight[0].records + setRight[1].records, 6);
}

// A reel that cannot be put on the disk at the end stops the transfer at its name, counts none of its records, and
// leaves the reel and the list that names them under their temporary names, for the leftover check: never a list of
// records not on the disk.
TEST_F(NavigationFaultsTest, AReelNotOnTheDiskAtTheEndIsNamedAndKeepsItsListUnnamed)
{
    const std::string source = Folder("reel");
    WriteShots(source, FileType::Seg2, 1, 3);
    const FailedCall cases[] = {{.kind = "fdatasync", .path = "1.sgy.partial"}, {.kind = "fsync", .path = "reel-out"}};
    int run = 0;
    for (const FailedCall& call : cases) {
        SCOPED_TRACE(call.kind);
        const std::string destination = Folder(fmt::format("reel-out{}", ++run));
        const auto log = TestHome() / fmt::format("reel{}.txt", run);
        ASSERT_TRUE(FailCallsHere({call}, log));
        const TransferEnd end =
            Transfer({.sourceFolder = source, .destinationFolder = destination, .output = FileType::SegY});
        FailCallsHere({});
        EXPECT_THAT(FailuresMade(log), Not(IsEmpty())) << "the fault was never met";
        EXPECT_EQ(end.text, "FILE TRANSFER STOPPED AT 1.sgy: Input/output error.\n0 files transferred.");
        const auto list = ResolvePath(destination + "\\1.txt");
        EXPECT_FALSE(std::filesystem::exists(list));
        EXPECT_TRUE(std::filesystem::exists(UnfinishedListPath(list)));
    }
}

// A reel that a failed record left torn, and that cannot be cut back, keeps its temporary name and counts none of its
// records, and so does the list that names them: the next leftover check sets both right.
TEST_F(NavigationFaultsTest, AReelTornByAFailedRecordIsLeftToTheLeftoverCheck)
{
    const std::string source = Folder("torn");
    WriteShots(source, FileType::Seg2, 1, 3);
    const std::string destination = Folder("torn-out");
    const auto log = TestHome() / "torn.txt";
    // The second record's append cannot make room for it, nor can the file be cut back afterwards.
    ASSERT_TRUE(FailCallsHere({{.kind = "truncate", .path = "1.sgy.partial", .count = 0}}, log));
    const TransferEnd end =
        Transfer({.sourceFolder = source, .destinationFolder = destination, .output = FileType::SegY});
    FailCallsHere({});
    EXPECT_THAT(FailuresMade(log), Not(IsEmpty())) << "the fault was never met";
    EXPECT_EQ(end.text, "FILE TRANSFER STOPPED AT 2.dat: Input/output error.\n0 files transferred.");
    EXPECT_THAT(frame.Boxes(), testing::Contains(HasSubstr("Its records are in C:\\torn-out\\1.sgy.partial")));
    const auto list = ResolvePath(destination + "\\1.txt");
    EXPECT_FALSE(std::filesystem::exists(list));

    EXPECT_EQ(DescribeLeftovers(destination, SetLeftoversRight(destination)),
              "A transfer into C:\\torn-out was cut off before its end. It left:\n"
              "1.sgy.partial: cut back to 1 whole records, now 1.sgy\n"
              "1.txt: the navigation list, set right to name the 1 records here");
    EXPECT_EQ(Lines(destination + "\\1.txt"), 1);
}

// An unfinished list that cannot be rewritten is named with the reason, and stays as it was for the next look.
TEST_F(NavigationFaultsTest, AListThatCannotBeSetRightIsNamed)
{
    const std::string source = Folder("listed");
    WriteShots(source, FileType::Seg2, 1, 3);
    const std::string destination = Folder("short");
    ASSERT_EQ(Transfer({.sourceFolder = source, .destinationFolder = destination}).files, 3);
    const auto list = ResolvePath(destination + "\\1.txt");
    const std::string whole = ReadTextFile(list).value_or("");
    const std::string cut = whole.substr(0, whole.rfind("3, "));
    LeaveUnfinished(list, cut);

    const auto log = TestHome() / "failed.txt";
    ASSERT_TRUE(FailCallsHere({{.kind = "rename", .path = "1.txt"}}, log));
    std::error_code unread;
    const std::vector<NavigationListSetRight> failed = SetNavigationListsRight(destination, unread);
    FailCallsHere({});
    EXPECT_THAT(FailuresMade(log), Not(IsEmpty())) << "the fault was never met";
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].error, std::error_code(EIO, std::generic_category()));
    EXPECT_EQ(ReadTextFile(UnfinishedListPath(list)), cut);

    const std::vector<NavigationListSetRight> setRight = SetNavigationListsRight(destination, unread);
    ASSERT_EQ(setRight.size(), 1u);
    EXPECT_FALSE(setRight[0].error);
    EXPECT_EQ(ReadTextFile(list), whole);
}

} // namespace
