#include "platform/file.h"
#include "platform/settings.h"
#include "support/faults/failed_calls.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>

// The parameter and settings files are replaced through a rename, which is durable only once their folder is flushed.
// A failure tells its caller whether the new contents are in place: not written, or written and not known to last.
TEST(ReplaceFile, AFailureTellsWhetherTheNewContentsAreInPlace)
{
    const std::filesystem::path folder = TestHome() / "params";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteWholeFile(folder / "QV.prm", AsBytes(std::string_view("old"))));
    const struct {
        FailedCall call;
        bool written;
        const char* contents;
    } cases[] = {
        {{.kind = "fdatasync", .path = "QV.prm.new"}, false, "old"},
        {{.kind = "rename", .path = "QV.prm"}, false, "old"},
        {{.kind = "fsync", .path = folder.string()}, true, "new"},
    };
    for (const auto& [call, written, contents] : cases) {
        ASSERT_TRUE(WriteWholeFile(folder / "QV.prm", AsBytes(std::string_view("old"))));
        ASSERT_TRUE(FailCallsHere({call})) << "the call failer is not loaded";
        const Replacement replaced = ReplaceFile(folder / "QV.prm", AsBytes(std::string_view("new")));
        FailCallsHere({});
        EXPECT_EQ(replaced.error, std::error_code(EIO, std::generic_category())) << call.kind;
        EXPECT_EQ(replaced.written, written) << call.kind;
        EXPECT_EQ(replaced.FolderNotFlushed(), written) << call.kind;
        EXPECT_EQ(ReadTextFile(folder / "QV.prm"), contents) << call.kind;
        EXPECT_FALSE(std::filesystem::exists(folder / "QV.prm.new")) << call.kind;
    }
    const Replacement replaced = ReplaceFile(folder / "QV.prm", AsBytes(std::string_view("again")));
    EXPECT_FALSE(replaced);
    EXPECT_TRUE(replaced.written);
    EXPECT_EQ(ReadTextFile(folder / "QV.prm"), "again");
}

// The settings file written whole, but not known to last: the report says so, and the next change writes it again.
TEST(ReplaceFile, SettingsWrittenWhoseFolderWasNotFlushedAreToldAsSuch)
{
    const std::filesystem::path folder = TestHome() / "settings";
    Settings settings;
    settings.Load(folder / "QV.conf");
    std::vector<std::string> reports;
    settings.OnWriteFailure([&](const std::string& problem) { reports.push_back(problem); });

    ASSERT_TRUE(FailCallsHere({{.kind = "fsync", .path = "/settings", .count = 0}}));
    EXPECT_FALSE(settings.Set("", "A", 1));
    FailCallsHere({});
    EXPECT_THAT(reports, testing::ElementsAre(testing::HasSubstr(
                             "QV.conf is written but may not be on the disk: its folder could not be flushed")));
    EXPECT_THAT(ReadTextFile(folder / "QV.conf"), testing::Optional(testing::HasSubstr("A=1")));
    EXPECT_TRUE(settings.Set("", "B", 2));
}
