#include "platform/event.h"
#include "support/faults/failed_calls.h"
#include "tape/transfer/file_transfer.h"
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
    struct Case {
        FailedCall call;
        const char* text;
    };
    const Case cases[] = {
        {{.kind = "open", .path = "1.txt"},
         "FILE TRANSFER STOPPED AT 1.dat: the navigation list 1.txt cannot be made: Input/output error.\n"
         "0 files transferred."},
        {{.kind = "write", .path = "1.txt", .nth = 2, .error = "ENOSPC"},
         "FILE TRANSFER STOPPED AT 2.dat: the navigation list 1.txt lacks its line: the disk is full.\n"
         "2 files transferred."},
        {{.kind = "fdatasync", .path = "1.txt"},
         "FILE TRANSFER STOPPED AT the navigation list 1.txt: Input/output error.\n3 files transferred."},
        {{.kind = "close", .path = "1.txt"},
         "FILE TRANSFER STOPPED AT the navigation list 1.txt: Input/output error.\n3 files transferred."},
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
            EXPECT_EQ(end.text, test.text);

            const std::string again = Folder(fmt::format("again{}", run));
            const TransferEnd next = Transfer(request(again));
            EXPECT_EQ(next.text, "FILE TRANSFER COMPLETE!\n3 files transferred.");
            EXPECT_EQ(Lines(again + "\\1.txt"), 3);
        }
    }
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
