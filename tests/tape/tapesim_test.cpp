#include "platform/process.h"
#include "platform/scsi.h"
#include "support/harness/tools.h"
#include "tape_fixture.h"

#include <csignal>

using namespace std::chrono_literals;
using testing::ElementsAre;

// The operator's hand on the simulated drive: once its tape is unloaded, SIGUSR1 puts the next one in.
TEST(TapeSimulator, LoadsTheNextTapeOnASignalAfterAnUnload)
{
    {
        SimulatedTapeDrive next(TestHome() / "next.bin");
        CScsiDevice device(std::make_unique<TapeCable>(next), 0, 5);
        for (int number = 7; number <= 8; ++number)
            ASSERT_TRUE(WriteToTape(*TapeFixture::MakeShot(FileType::Seg2, number), device, number).Ok());
    }
    const auto socket = TestHome() / "drive.socket";
    const auto pid = StartProgram(BuildFolder() / "bin" / "tapesim",
                                  {"--tape", (TestHome() / "first.bin").string(), "--socket", socket.string(),
                                   "--next-tape", (TestHome() / "next.bin").string()});
    ASSERT_TRUE(pid);
    const std::shared_ptr<void> stop(nullptr, [&](void*) { kill(*pid, SIGTERM); });
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(socket); }, 10s));
    std::unique_ptr<ScsiTransport> transport;
    ASSERT_TRUE(Eventually([&] { return (transport = OpenScsiDevice(socket)) != nullptr; }, 10s));
    CScsiDevice device(std::move(transport), 0, 5);

    EXPECT_EQ(device.TestUnitReady(), kIoOk);
    EXPECT_EQ(device.Unload(), kIoOk);
    EXPECT_NE(device.TestUnitReady(), kIoOk);
    kill(*pid, SIGUSR1);
    // A new tape announces itself once, as a unit attention.
    EXPECT_TRUE(Eventually([&] { return device.TestUnitReady() == kIoOk; }, 10s));
    std::vector<int> numbers;
    for (const auto& record : TapeFixture::ReadTape(device, FileType::Seg2))
        numbers.push_back(record->m_nFileNumber);
    EXPECT_THAT(numbers, ElementsAre(7, 8));
}
