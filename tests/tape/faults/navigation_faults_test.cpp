#include "platform/event.h"
#include "support/faults/failed_calls.h"
#include "tape/transfer/file_transfer.h"
#include "tape/transfer/leftover_check.h"
#include "tape/transfer/navigation_list.h"
#include "tape/transfer/navigation_repair.h"
#include "tests/tape/tape_fixture.h"

#include <fmt/format.h>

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
         "3 records listed in 1.txt."},
        {{.kind = "close", .path = "1.txt"},
         "FILE TRANSFER STOPPED AT the navigation list 1.txt: Input/output error.\n",
         "3 records listed in 1.txt."},
        {{.kind = "rename", .path = "1.txt"},
         "FILE TRANSFER STOPPED AT the navigation list 1.txt: Input/output error.\n",
         "3 records listed in 1.txt."},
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

// A short list that cannot be rewritten is named with the reason, and stays as it was for the next look.
TEST_F(NavigationFaultsTest, AListThatCannotBeSetRightIsNamed)
{
    const std::string source = Folder("listed");
    WriteShots(source, FileType::Seg2, 1, 3);
    const std::string destination = Folder("short");
    ASSERT_EQ(Transfer({.sourceFolder = source, .destinationFolder = destination}).files, 3);
    const auto list = ResolvePath(destination + "\\1.txt");
    const std::string whole = ReadTextFile(list).value_or("");
    const std::string cut = whole.substr(0, whole.rfind("3, "));
    ASSERT_TRUE(WriteWholeFile(list, AsBytes(cut)));
    std::filesystem::last_write_time(list, std::filesystem::last_write_time(ResolvePath(destination + "\\1.dat")));

    const auto log = TestHome() / "failed.txt";
    ASSERT_TRUE(FailCallsHere({{.kind = "rename", .path = "1.txt"}}, log));
    std::error_code unread;
    const std::vector<NavigationListSetRight> failed = SetNavigationListsRight(destination, unread);
    FailCallsHere({});
    EXPECT_THAT(FailuresMade(log), Not(IsEmpty())) << "the fault was never met";
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].error, std::error_code(EIO, std::generic_category()));
    EXPECT_EQ(ReadTextFile(list), cut);

    const std::vector<NavigationListSetRight> setRight = SetNavigationListsRight(destination, unread);
    ASSERT_EQ(setRight.size(), 1u);
    EXPECT_FALSE(setRight[0].error);
    EXPECT_EQ(ReadTextFile(list), whole);
}

} // namespace
