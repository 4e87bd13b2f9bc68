#include "support/faults/failed_calls.h"
#include "support/faults/recorded_calls.h"
#include "support/harness/test_home.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <fstream>

namespace {

// What a state holds, as "path=contents" separated by spaces.
std::string Text(const TreeFiles& files)
{
    std::string text;
    for (const auto& [path, contents] : files)
        text += (text.empty() ? "" : " ") + path + "=" + *contents;
    return text;
}

void FlushFolder(const std::filesystem::path& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fsync(fd), 0);
    ASSERT_EQ(close(fd), 0);
}

} // namespace

// A new file in a new folder, saved as a record is: written aside, flushed, named, and its folders flushed. A name
// lasts only once its folder is flushed, the folder's own name only once its parent is, and data only once its file
// is; a write may be cut in its middle.
TEST(CutStates, ANameLastsOnceItsFolderIsFlushedAndDataOnceItsFileIs)
{
    const auto tree = TestHome() / "tree";
    const auto base = TestHome() / "base";
    const auto records = TestHome() / "calls.rec";
    std::filesystem::create_directories(tree);
    std::ofstream(tree / "kept.txt") << "old";
    std::filesystem::copy(tree, base);
    ASSERT_TRUE(RecordCallsHere(tree, records)) << "the call recorder is not loaded";

    ASSERT_EQ(mkdir((tree / "new").c_str(), 0755), 0);                                         // 1
    const int fd = open((tree / "new/b.partial").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); // 2
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "data", 4), 4);                                               // 3
    ASSERT_EQ(fdatasync(fd), 0);                                                      // 4
    ASSERT_EQ(close(fd), 0);                                                          // 5
    ASSERT_EQ(rename((tree / "new/b.partial").c_str(), (tree / "new/b").c_str()), 0); // 6
    FlushFolder(tree / "new");                                                        // 7 to 9
    FlushFolder(tree);                                                                // 10 to 12
    RecordCallsHere({});

    std::map<std::pair<std::string, std::string>, std::string> states;
    const int calls = ForEachCut(records, base, tree, {""}, [&](const CutState& state) {
        const std::string when = (state.halfWritten ? "during " : "after ") + std::to_string(state.call);
        states[{when, state.model->name}] = Text(state.files);
        states[{when, "told"}] = Text(state.told);
    });
    ASSERT_EQ(calls, 12);

    const std::string kept = "everything kept", dropped = "unflushed data and names dropped",
                      dataKept = "unflushed data kept and names dropped",
                      namesKept = "unflushed data dropped and names kept";
    struct Case {
        const char* when;
        std::string model;
        const char* files;
    };
    const Case cases[] = {
        {"after 0", dropped, "kept.txt=old"},
        {"during 3", kept, "kept.txt=old new/b.partial=da"},
        {"after 3", namesKept, "kept.txt=old new/b.partial="},
        {"after 4", namesKept, "kept.txt=old new/b.partial=data"},
        {"after 6", kept, "kept.txt=old new/b=data"},
        {"after 6", dataKept, "kept.txt=old"},
        // The file's name is in its folder, but the folder's own name has yet to last.
        {"after 9", dropped, "kept.txt=old"},
        {"after 9", namesKept, "kept.txt=old new/b=data"},
        {"after 12", dropped, "kept.txt=old new/b=data"},
        {"after 12", namesKept, "kept.txt=old new/b=data"},
        // A write that its flush follows at once is told of once flushed.
        {"after 3", "told", "kept.txt=old new/b.partial="},
        {"after 4", "told", "kept.txt=old new/b.partial=data"},
    };
    for (const Case& test : cases)
        EXPECT_EQ((states[{test.when, test.model}]), test.files) << test.when << ", " << test.model;
    // Half a write lands only where unflushed data does.
    EXPECT_FALSE(states.contains({"during 3", namesKept})) << states[{"during 3", namesKept}];
}

// A folder that cannot be made is failed as the disk would fail it, through the C library and the C++ one alike.
TEST(FailedCalls, AFolderThatCannotBeMadeFails)
{
    const auto folder = TestHome() / "made";
    const auto log = TestHome() / "failed.txt";
    ASSERT_TRUE(FailCallsHere({{.kind = "mkdir", .path = "made", .error = "ENOSPC", .count = 2}}, log));
    EXPECT_EQ(mkdir(folder.c_str(), 0755), -1);
    EXPECT_EQ(errno, ENOSPC);
    std::error_code error;
    EXPECT_FALSE(std::filesystem::create_directories(folder, error));
    EXPECT_EQ(error, std::errc::no_space_on_device);
    FailCallsHere({});
    EXPECT_THAT(FailuresMade(log), testing::SizeIs(2));
    EXPECT_TRUE(std::filesystem::create_directory(folder));
}
