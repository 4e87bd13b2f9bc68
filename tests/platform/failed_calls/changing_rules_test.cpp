#include "support/faults/failed_calls.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// A file open for writing, and the writes that failed on it.
struct Writer {
    explicit Writer(const std::filesystem::path& file)
        : fd(open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {}
    ~Writer() { close(fd); }
    bool Write() { return pwrite(fd, "x", 1, 0) == 1; }
    int fd;
};

} // namespace

// The tests change the rules while the program's own threads write: a call made meanwhile is judged by the rules
// before the change or by those after it, never by a rule that has the kind of one and the path of another.
TEST(ChangingRules, ACallMadeWhileTheRulesChangeMeetsTheOldOrTheNew)
{
    const std::filesystem::path file = TestHome() / "steady.dat";
    Writer writer(file);
    ASSERT_GE(writer.fd, 0);
    // Neither set fails a write of the file: one fails its opening, the other writes elsewhere.
    const std::vector<FailedCall> opens{{.kind = "open", .path = "steady.dat", .count = 0}};
    const std::vector<FailedCall> writesElsewhere{{.kind = "write", .path = "elsewhere.dat", .count = 0}};
    ASSERT_TRUE(FailCallsHere(opens));

    std::atomic<bool> done = false;
    std::atomic<int> failed = 0;
    std::jthread writing([&] {
        while (!done)
            failed += writer.Write() ? 0 : 1;
    });
    for (int change = 0; change < 50000; ++change)
        FailCallsHere(change % 2 ? opens : writesElsewhere);
    done = true;
    writing.join();
    FailCallsHere({});
    EXPECT_EQ(failed, 0);
}

// The nth call is counted over every thread that makes it: the program's disk writer and its other threads all count
// towards a rule, whichever of them set it.
TEST(ChangingRules, TheNthCallIsCountedOverEveryThread)
{
    const std::filesystem::path file = TestHome() / "shared.dat";
    const auto log = TestHome() / "failed.txt";
    ASSERT_TRUE(FailCallsHere({{.kind = "write", .path = "shared.dat", .nth = 500}}, log));
    std::atomic<int> failed = 0;
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 4; ++thread)
            threads.emplace_back([&] {
                Writer writer(file);
                for (int write = 0; write < 200; ++write)
                    failed += writer.Write() ? 0 : 1;
            });
    }
    FailCallsHere({});
    EXPECT_EQ(failed, 1);
    EXPECT_THAT(FailuresMade(log), testing::ElementsAre(testing::HasSubstr("write")));
}
