#include "platform/event.h"
#include "support/dialogs/dialog_driver.h"
#include "support/faults/failed_calls.h"
#include "tape/dialogs/file_transfer_dlg.h"
#include "tape/transfer/file_transfer.h"
#include "tape/transfer/navigation_repair.h"
#include "tests/tape/tape_fixture.h"

#include <fmt/format.h>

#include <fstream>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

struct ListingFaultsTest : TapeFixture {
    ListingFaultsTest() { EXPECT_TRUE(FailCallsHere({})) << "the call failer is not loaded"; }
    ~ListingFaultsTest() override { FailCallsHere({}); }

    FakeFrame frame;
    std::unique_ptr<CTapeManager> drives = MakeDrives(0);
    Event stop{Event::Mode::Manual};
};

// A source folder that cannot be opened, or whose listing fails partway, would have the transfer copy the files read
// before the failure and call that complete: it stops before the first record, naming the folder and the reason.
TEST_F(ListingFaultsTest, ASourceFolderThatCannotBeReadStopsTheTransfer)
{
    const std::string source = Folder("shots");
    WriteShots(source, FileType::Seg2, 1, 5);
    const FailedCall calls[] = {
        {.kind = "opendir", .path = "shots"},
        // The fifth read fails, before the end of the five files, "." and "..".
        {.kind = "readdir", .path = "shots", .nth = 5},
    };
    int run = 0;
    for (const FailedCall& call : calls) {
        SCOPED_TRACE(call.kind);
        const std::string destination = Folder(fmt::format("out{}", ++run));
        const TransferRequest request{.sourceFolder = source, .destinationFolder = destination};
        TransferEnd end;
        EXPECT_THAT(FailuresWhile({call}, [&] { end = FileTransfer(request, *drives, stop, {}).Run(); }),
                    ElementsAre(HasSubstr(call.kind)));
        EXPECT_EQ(end.kind, TransferEnd::Kind::Stopped);
        EXPECT_EQ(end.text, "FILE TRANSFER STOPPED AT C:\\shots: the folder cannot be read: Input/output error.\n"
                            "0 files transferred.");
        EXPECT_TRUE(std::filesystem::is_empty(ResolvePath(destination)));

        const TransferEnd next = FileTransfer(request, *drives, stop, {}).Run();
        EXPECT_EQ(next.text, "FILE TRANSFER COMPLETE!\n5 files transferred.");
    }
}

// The leftover check gives an unfinished navigation list the records that follow its last line in the folder; a listing
// that fails partway may not show them all. The list stays as it is until the folder can be read, and the check says
// why.
TEST_F(ListingFaultsTest, ANavigationListIsNotSetRightFromAShortListing)
{
    const std::string source = Folder("shots");
    const std::string destination = Folder("listed");
    WriteShots(source, FileType::Seg2, 1, 3);
    const TransferRequest request{.sourceFolder = source, .destinationFolder = destination};
    ASSERT_EQ(FileTransfer(request, *drives, stop, {}).Run().files, 3);
    const auto list = ResolvePath(destination + "\\1.txt");
    const std::string whole = ReadTextFile(list).value_or("");
    const std::string cut = whole.substr(0, whole.rfind("3, "));
    LeaveUnfinished(list, cut);

    // The folder's own listing reads its six entries and its end; the records' listing then fails at its second read.
    std::error_code unread;
    std::vector<NavigationListSetRight> setRight;
    EXPECT_THAT(FailuresWhile({{.kind = "readdir", .path = "listed", .nth = 9}},
                              [&] { setRight = SetNavigationListsRight(destination, unread); }),
                Not(IsEmpty()));
    EXPECT_THAT(setRight, IsEmpty());
    EXPECT_EQ(unread, std::error_code(EIO, std::generic_category()));
    EXPECT_EQ(ReadTextFile(UnfinishedListPath(list)), cut);

    EXPECT_THAT(SetNavigationListsRight(destination, unread), testing::SizeIs(1));
    EXPECT_FALSE(unread);
    EXPECT_EQ(ReadTextFile(list), whole);
}

// A destination that cannot be listed may hold records and what a cut off transfer left: the dialog says that its
// leftover check could not look, and refuses the folder rather than taking it for empty.
TEST_F(ListingFaultsTest, ADestinationThatCannotBeReadIsNotTakenForEmpty)
{
    const std::string source = Folder("whole");
    const std::string cut = Folder("cut");
    WriteShots(source, FileType::Seg2, 1, 1);
    std::ofstream(ResolvePath(cut + "\\7.dat.partial")) << "torn";

    TransferRequest request;
    CFileTransferDlg dialog(*drives, request);
    DialogDriver ui(dialog);
    ui.Choose("sourceKind", "Disk drive");
    ui.Type("sourceFolder", source);
    ui.Choose("destinationKind", "Disk drive");
    ui.Type("destinationFolder", cut);
    std::string refusal;
    EXPECT_THAT(FailuresWhile({{.kind = "readdir", .path = "cut", .count = 0}}, [&] { refusal = ui.Refusal(); }),
                Not(IsEmpty()));
    EXPECT_EQ(refusal, "Destination directory C:\\cut cannot be read (Input/output error). Please select another "
                       "destination directory");
    EXPECT_THAT(frame.Boxes(), ElementsAre("C:\\cut cannot be read to its end (Input/output error): what a transfer "
                                           "cut off there may have left is not set right"));

    // Readable again, the folder's leftover is set right and named.
    frame.Clear();
    EXPECT_THAT(ui.Refusal(), IsEmpty());
    EXPECT_THAT(frame.Boxes(), Contains("A transfer into C:\\cut was cut off before its end. It left:\n"
                                        "7.dat.partial: no whole record, removed"));
}

} // namespace
