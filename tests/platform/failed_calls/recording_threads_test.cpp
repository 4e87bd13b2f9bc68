#include "support/faults/recorded_calls.h"
#include "support/harness/test_home.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

// The program's other threads open and close files of their own, on the tree and off it, while one thread writes
// files on it: a descriptor that another thread has just closed is often the next one opened, and each write still
// lands in the file that it was made on. Recording starts and stops while those threads run.
TEST(RecordingCalls, EachWriteIsRecordedOnItsFileWhileOtherThreadsOpenAndClose)
{
    const auto tree = TestHome() / "tree";
    const auto records = TestHome() / "calls.rec";
    std::filesystem::create_directories(tree / "written");
    std::filesystem::create_directories(tree / "busy");
    std::filesystem::copy(tree, TestHome() / "base", std::filesystem::copy_options::recursive);

    std::vector<std::jthread> busy;
    for (int thread = 0; thread < 4; ++thread)
        busy.emplace_back([&, thread](std::stop_token stop) {
            const auto on = tree / "busy" / std::to_string(thread);
            const auto off = TestHome() / ("off" + std::to_string(thread));
            while (!stop.stop_requested())
                for (const auto& path : {on, off}) {
                    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                    if (fd >= 0)
                        close(fd);
                }
        });

    constexpr int kFiles = 400;
    for (int round = 0; round < 2; ++round) {
        // What was recorded before is another round's.
        std::filesystem::remove(records);
        ASSERT_TRUE(RecordCallsHere(tree, records)) << "the call recorder is not loaded";
        for (int file = 0; file < kFiles; ++file) {
            const std::string name = std::to_string(file);
            const int fd = open((tree / "written" / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, name.data(), name.size()), static_cast<ssize_t>(name.size()));
            ASSERT_EQ(close(fd), 0);
        }
        RecordCallsHere({});
        MarkFlushed(records);

        std::vector<std::string> wrong;
        ForEachCut(records, TestHome() / "base", tree, {"written"}, [&](const CutState& state) {
            if (state.model != &kCutModels[0])
                return;
            for (int file = 0; file < kFiles; ++file) {
                const std::string name = std::to_string(file);
                const auto found = state.files.find("written/" + name);
                if (found == state.files.end() || *found->second != name)
                    wrong.push_back(name + "=" + (found == state.files.end() ? "(none)" : *found->second));
            }
        });
        EXPECT_THAT(wrong, testing::IsEmpty()) << "round " << round;
    }
}
