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
    writer.SetRightInterruptedSaves();
    FailCallsHere({});
    EXPECT_THAT(FailuresMade(log), Not(IsEmpty()));
    EXPECT_THAT(frame.LogLines(), Contains("*** C:\\1000 cannot be read to its end (Input/output error): what a save "
                                           "cut off there may have left is not set right\n"));

    frame.Clear();
    writer.SetRightInterruptedSaves();
    EXPECT_THAT(frame.LogLines(), Not(Contains(HasSubstr("cannot be read"))));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}
