#include "platform/file.h"
#include "support/faults/failed_calls.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

// A folder that cannot be opened, or whose reading fails partway, says so: what was read is not all of it.
TEST(ListFolder, AFolderThatFailsToBeReadSaysSo)
{
    const std::filesystem::path folder = TestHome() / "shots";
    std::filesystem::create_directories(folder);
    constexpr int kFiles = 6;
    for (int number = 1; number <= kFiles; ++number)
        ASSERT_TRUE(WriteWholeFile(folder / fmt::format("{}.dat", number), AsBytes(std::string_view("x"))));
    ASSERT_EQ(ListFolder(folder).entries.size(), std::size_t{kFiles});

    const struct {
        FailedCall call;
        std::size_t mostRead;
    } cases[] = {
        {{.kind = "opendir", .path = "shots"}, 0},
        {{.kind = "opendir", .path = "shots", .error = "EACCES"}, 0},
        // The fourth read fails, before the end of the six files, "." and "..".
        {{.kind = "readdir", .path = "shots", .nth = 4}, 3},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.call.kind + " " + test.call.error);
        const auto log = TestHome() / "failed.txt";
        std::filesystem::remove(log);
        ASSERT_TRUE(FailCallsHere({test.call}, log));
        const FolderListing listing = ListFolder(folder);
        FailCallsHere({});
        EXPECT_THAT(FailuresMade(log), testing::ElementsAre(testing::HasSubstr(test.call.kind)));
        EXPECT_EQ(listing.error.message(), test.call.error == "EIO" ? "Input/output error" : "Permission denied");
        EXPECT_LE(listing.entries.size(), test.mostRead);
    }
    const FolderListing again = ListFolder(folder);
    EXPECT_FALSE(again.error);
    EXPECT_EQ(again.entries.size(), std::size_t{kFiles});
}
