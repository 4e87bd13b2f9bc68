#include "model/params/live_params.h"
#include "platform/drives.h"
#include "storage/media/disk_writer.h"
#include "support/faults/failed_calls.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// QV's start sets right what cut off saves left in its data folder; one that cannot be read to its end may hide more,
// and the survey log says so rather than nothing. What was read is set right, and the next start sets right the rest.
TEST(LeftoverCheck, AFolderThatCannotBeReadToItsEndIsLogged)
{
    FakeFrame frame;
    LiveParams params;
    SaveQueue queue;
    DiskWriter writer(params, queue);
    ASSERT_TRUE(writer.SetDataDirectory("C:\\1000"));
    const std::filesystem::path folder = ResolvePath("C:\\1000");
    std::filesystem::create_directories(folder);
    for (int number = 5; number <= 7; ++number)
        std::ofstream(folder / fmt::format("{}.dat.partial", number)) << "torn";

    const auto log = TestHome() / "failed.txt";
    // The fourth read fails, before the end of the three leftovers, "." and "..".
    ASSERT_TRUE(FailCallsHere({{.kind = "readdir", .path = "C/1000", .nth = 4}}, log));
    writer.SetRightInterruptedSaves(false);
    FailCallsHere({});
    EXPECT_THAT(FailuresMade(log), Not(IsEmpty()));
    EXPECT_THAT(frame.LogLines(), Contains("*** C:\\1000 cannot be read to its end (Input/output error): what a save "
                                           "cut off there may have left is not set right\n"));

    frame.Clear();
    writer.SetRightInterruptedSaves(false);
    EXPECT_THAT(frame.LogLines(), Not(Contains(HasSubstr("cannot be read"))));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

namespace {

// A disk writer into C:\\1000, whose Next File Number is 2.
struct DataDirectoryAt2 {
    DataDirectoryAt2()
    {
        params.Live().m_nNextFileNum = 2;
        params.Publish();
        EXPECT_TRUE(writer.SetDataDirectory("C:\\1000"));
    }
    FakeFrame frame;
    LiveParams params;
    SaveQueue queue;
    DiskWriter writer{params, queue};
};

} // namespace

// A start after a run that was cut off between a record's save and the keeping of the number after it takes the next
// number and says so. After a run that ended as it should, the number is the one that was kept, though the operator
// may have chosen one that a file has already: that record gets a letter.
TEST(LeftoverCheck, AStartAfterACutOffRunNumbersPastTheRecordsThatItSaved)
{
    for (const bool cutOff : {true, false}) {
        SCOPED_TRACE(cutOff ? "cut off" : "ended");
        DataDirectoryAt2 saving;
        auto& [frame, params, queue, writer] = saving;
        const std::filesystem::path folder = ResolvePath("C:\\1000");
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "2.dat") << "a record";

        writer.SetRightInterruptedSaves(cutOff);
        EXPECT_EQ(params.Snapshot()->m_nNextFileNum.Get(), cutOff ? 3 : 2);
        if (cutOff)
            EXPECT_THAT(frame.LogLines(), ElementsAre("The last run was cut off after saving records that it did not "
                                                      "count: Next File Number is 3, past those in C:\\1000\n"));
        else
            EXPECT_THAT(frame.LogLines(), IsEmpty());
    }
}

// The survey log tells which files the start could not read and what they may hold; a number past them that leaves
// no room for the next one is refused with a box, and the kept number stays.
TEST(LeftoverCheck, AStartTellsWhatItCouldNotReadAndRefusesANumberPastTheLast)
{
    const std::filesystem::path folder = ResolvePath("C:\\1000");
    const struct {
        const char* name;
        const char* file; // what the cut off run left, of a size that has room for five of the smallest records
        int next;
        std::vector<std::string> lines;
        std::vector<std::string> boxes;
    } cases[] = {
        {"an append's file that cannot be read",
         "116.sgy.partial",
         121,
         {"*** A save into C:\\1000 was cut off before its end. It left 116.sgy.partial: cannot be read (Permission "
          "denied), kept under that name\n",
          "*** In C:\\1000, 116.sgy.partial cannot be read (Permission denied): it may hold records 116 to 120\n",
          "The last run was cut off after saving records that it did not count: Next File Number is 121, past those "
          "in C:\\1000\n"}},
        {"a record numbered last",
         "2147483647.dat",
         2,
         {"*** The records in C:\\1000 may go up to file 2147483647, past which no Next File Number leaves room for "
          "the next one. Next File Number stays 2: choose a new data directory before saving\n"},
         {"The records in C:\\1000 may go up to file 2147483647, past which no Next File Number leaves room for the "
          "next one. Next File Number stays 2: choose a new data directory before saving"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataDirectoryAt2 saving;
        auto& [frame, params, queue, writer] = saving;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / c.file) << std::string(3600 + 5 * 244, '\0');

        const auto log = TestHome() / "failed.txt";
        ASSERT_TRUE(FailCallsHere({{.kind = "open", .path = ".partial", .error = "EACCES", .count = 0}}, log));
        writer.SetRightInterruptedSaves(true);
        FailCallsHere({});
        EXPECT_EQ(params.Snapshot()->m_nNextFileNum.Get(), c.next);
        EXPECT_EQ(frame.LogLines(), c.lines);
        EXPECT_EQ(frame.Boxes(), c.boxes);
    }
}
