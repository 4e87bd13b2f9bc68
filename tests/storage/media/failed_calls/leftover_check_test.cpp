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

// A start after a run that was cut off between a record's save and the keeping of the number after it takes the next
// number and says so. After a run that ended as it should, the number is the one that was kept, though the operator
// may have chosen one that a file has already: that record gets a letter.
TEST(LeftoverCheck, AStartAfterACutOffRunNumbersPastTheRecordsThatItSaved)
{
    for (const bool cutOff : {true, false}) {
        SCOPED_TRACE(cutOff ? "cut off" : "ended");
        FakeFrame frame;
        LiveParams params;
        params.Live().m_nNextFileNum = 2;
        params.Publish();
        SaveQueue queue;
        DiskWriter writer(params, queue);
        ASSERT_TRUE(writer.SetDataDirectory("C:\\1000"));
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
