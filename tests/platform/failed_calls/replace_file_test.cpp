#include "platform/file.h"
#include "support/faults/failed_calls.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>

// The parameter and settings files are replaced through a rename, which is durable only once their folder is flushed.
TEST(ReplaceFile, AFolderThatCannotBeFlushedIsAFailure)
{
    const std::filesystem::path folder = TestHome() / "params";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(FailCallsHere({{.kind = "fsync", .path = folder.string(), .error = "EIO"}}));
    const std::error_code error = ReplaceFile(folder / "QV.prm", AsBytes(std::string_view("new")));
    FailCallsHere({});
    EXPECT_EQ(error, std::error_code(EIO, std::generic_category()));
    // The new contents are there, whole, but the caller must not call them safe.
    EXPECT_EQ(ReadTextFile(folder / "QV.prm"), "new");
    EXPECT_FALSE(ReplaceFile(folder / "QV.prm", AsBytes(std::string_view("again"))));
}
