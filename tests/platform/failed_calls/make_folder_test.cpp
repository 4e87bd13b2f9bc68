#include "platform/file.h"
#include "support/faults/failed_calls.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>

// A folder made on a first day, and every record saved into it, outlasts a power cut only once the folder that it was
// made in is flushed: each level of the path is, and one that cannot be is a failure.
TEST(MakeFolders, EachNewFolderIsFlushedIntoItsParent)
{
    const std::filesystem::path day = TestHome() / "day1";
    const std::filesystem::path data = day / "C" / "1000";
    for (const std::filesystem::path& parent : {TestHome(), day, day / "C"}) {
        SCOPED_TRACE(parent.string());
        std::filesystem::remove_all(day);
        std::error_code made;
        // A failure matches a part of the path, so the flushes of the levels above do not match.
        EXPECT_THAT(
            FailuresWhile({{.kind = "fsync", .path = parent.string(), .count = 0}}, [&] { made = MakeFolders(data); }),
            testing::ElementsAre("fsync " + parent.string()));
        EXPECT_EQ(made, std::error_code(EIO, std::generic_category()));
    }
    std::filesystem::remove_all(day);
    EXPECT_FALSE(MakeFolders(data));
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_FALSE(MakeFolders(data)) << "a folder that is there is no failure";
    EXPECT_FALSE(MakeFolder(data));
}
