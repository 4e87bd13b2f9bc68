#include "platform/process.h"
#include "sim/tape/tape_drive_sim.h"
#include "storage/scsi/scsi_device.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>

#include <csignal>
#include <functional>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The drive behind a transport that notes every command block on its way.
class WatchedDrive : public ScsiTransport {
public:
    explicit WatchedDrive(SimulatedTapeDrive& drive) : m_drive(drive) {}

    ScsiResult Execute(const ScsiCommand& command) override
    {
        cdbs.emplace_back(command.cdb.begin(), command.cdb.end());
        timeouts.push_back(command.timeout);
        return m_drive.Execute(command);
    }

    std::vector<Bytes> cdbs;
    std::vector<Clock::duration> timeouts;

private:
    SimulatedTapeDrive& m_drive;
};

struct ScsiDeviceTest : testing::Test {
    ScsiDeviceTest()
    {
        auto transport = std::make_unique<WatchedDrive>(drive);
        watch = transport.get();
        device = std::make_unique<CScsiDevice>(std::move(transport), 0, 5);
        static_cast<void>(device->TestUnitReady()); // hears of the new tape
    }

    IoStatus Write(std::size_t length)
    {
        const Bytes block(length, 0x5A);
        return device->WriteBlock(block);
    }

    const std::filesystem::path file = TestHome() / "tape.bin";
    SimulatedTapeDrive drive{file};
    WatchedDrive* watch = nullptr;
    std::unique_ptr<CScsiDevice> device;
};

} // namespace

TEST_F(ScsiDeviceTest, AnswersWhoItIs)
{
    ASSERT_TRUE(device->Inquiry());
    EXPECT_TRUE(device->IsPresent());
    EXPECT_EQ(device->Kind(), ScsiDeviceKind::SequentialAccess);
    EXPECT_TRUE(device->IsRemovable());
    // Blanks end a field: the vendor loses its padding, the two-word product keeps its first word.
    EXPECT_EQ(device->Vendor(), "HALVORN");
    EXPECT_EQ(device->Product(), "FILE");
    EXPECT_EQ(device->Revision(), "1.0");
}

TEST_F(ScsiDeviceTest, SpacesBackWithTheTwosComplementOfTheCount)
{
    device->TapeSpace(TapeDevice::SpaceCode::FileMarks, -1);
    EXPECT_THAT(watch->cdbs.back(), ElementsAre(0x11, 0x01, 0xFF, 0xFF, 0xFF, 0x00));
    EXPECT_TRUE(device->IsTapeAtBoundary()) << "spacing back at the beginning of the tape";
}

TEST_F(ScsiDeviceTest, SendsEraseAndModeSenseAsTheDriveExpectsThem)
{
    std::vector<std::uint8_t> page(255);
    std::vector<std::uint8_t> large(300);
    struct Case {
        std::function<IoStatus()> command;
        std::vector<std::uint8_t> cdb;
        Clock::duration timeout;
    };
    const Case cases[] = {
        {[&] { return device->Erase(false); }, {0x19, 0, 0, 0, 0, 0}, 600s},
        {[&] { return device->Erase(true); }, {0x19, 1, 0, 0, 0, 0}, 600s},
        {[&] { return device->ModeSense(0, 0x10, std::span(page).first(12)); }, {0x1A, 0, 0x10, 0, 12, 0}, 30s},
        {[&] { return device->ModeSense(2, 0x3F, page); }, {0x1A, 0, 0xBF, 0, 0xFF, 0}, 30s},
        // The page code has six bits, and the allocation length one byte.
        {[&] { return device->ModeSense(0, 0x50, large); }, {0x1A, 0, 0x10, 0, 0xFF, 0}, 30s},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.cdb));
        EXPECT_EQ(test.command(), kIoOk);
        EXPECT_EQ(watch->cdbs.back(), test.cdb);
        EXPECT_EQ(watch->timeouts.back(), test.timeout);
    }
}

// From where the tape stands: at the start it leaves the tape blank, further on it keeps what lies before.
TEST_F(ScsiDeviceTest, EraseEndsTheDataWhereTheTapeStands)
{
    for (int block = 0; block < 3; ++block)
        ASSERT_EQ(Write(10 + block), kIoOk);
    ASSERT_EQ(device->WriteFileMarks(1), kIoOk);
    ASSERT_EQ(device->Rewind(), kIoOk);
    std::vector<std::uint8_t> buffer(100);
    std::size_t count = 0;
    ASSERT_EQ(device->ReadBlock(buffer, count), kIoOk);
    ASSERT_FALSE(device->IsTapeAtBoundary());

    ASSERT_EQ(device->Erase(false), kIoOk);
    EXPECT_TRUE(device->IsTapeAtBoundary());
    EXPECT_THAT(drive.Contents(), ElementsAre(10));
    EXPECT_TRUE(IsBlankCheck(device->ReadBlock(buffer, count)));

    ASSERT_EQ(device->Rewind(), kIoOk);
    ASSERT_EQ(device->Erase(true), kIoOk);
    EXPECT_TRUE(drive.Contents().empty());
    ASSERT_EQ(device->Rewind(), kIoOk);
    EXPECT_TRUE(IsBlankCheck(device->ReadBlock(buffer, count)));
}

TEST_F(ScsiDeviceTest, NamesAFailedEraseOrModeSense)
{
    ASSERT_EQ(Write(10), kIoOk);
    std::vector<std::uint8_t> page(64, 0xEE);
    struct Case {
        std::uint8_t opcode;
        std::function<IoStatus()> command;
        const char* text;
    };
    const Case cases[] = {
        {0x19, [&] { return device->Erase(true); }, "SCSI Error during Erase   ID 5 HA 0 Err 3020004"},
        {0x1A, [&] { return device->ModeSense(0, 0x3F, page); }, "SCSI Error during ModeSense   ID 5 HA 0 Err 3020004"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        drive.InjectFault({.opcode = test.opcode});
        EXPECT_EQ(test.command(), 0x03020004u) << "medium error";
        EXPECT_EQ(device->GetErrorText(), test.text);
        EXPECT_FALSE(device->IsTapeAtBoundary()) << "nothing was erased";
    }
    EXPECT_THAT(drive.Contents(), ElementsAre(10));
}

TEST_F(ScsiDeviceTest, ReadsShortBlocksAndRefusesLongOnes)
{
    ASSERT_EQ(Write(144), kIoOk);
    ASSERT_EQ(Write(4000), kIoOk);
    ASSERT_EQ(device->Rewind(), kIoOk);

    std::vector<std::uint8_t> buffer(3200);
    std::size_t count = 0;
    ASSERT_EQ(device->ReadBlock(buffer, count), kIoOk);
    EXPECT_EQ(count, 144u);
    const IoStatus status = device->ReadBlock(buffer, count);
    EXPECT_TRUE(IsIncorrectLength(status)) << std::hex << status;
    EXPECT_FALSE(IsFileMark(status));
}

TEST_F(ScsiDeviceTest, ReportsFileMarksAndTheEndOfTheData)
{
    ASSERT_EQ(Write(100), kIoOk);
    ASSERT_EQ(device->WriteFileMarks(1), kIoOk);
    device->Rewind();

    std::vector<std::uint8_t> buffer(200);
    std::size_t count = 0;
    EXPECT_EQ(device->ReadBlock(buffer, count), kIoOk);
    EXPECT_TRUE(IsFileMark(device->ReadBlock(buffer, count)));
    const IoStatus end = device->ReadBlock(buffer, count);
    EXPECT_TRUE(IsBlankCheck(end)) << std::hex << end;
    EXPECT_THAT(device->GetErrorText(), HasSubstr("SCSI Error during TapeRead   ID 5 HA 0 Err 8"));
}

TEST_F(ScsiDeviceTest, KnowsABlankTapeFromAnAbortedCommand)
{
    EXPECT_TRUE(IsBlankCheck(device->TapeSpace(TapeDevice::SpaceCode::Blocks, 1)));
    EXPECT_TRUE(IsBlankCheck(device->TapeSpace(TapeDevice::SpaceCode::EndOfData, 0)));
    EXPECT_TRUE(device->IsTapeAtBoundary()) << "the end of a blank tape's data";

    drive.InjectFault({.opcode = 0x11, .senseKey = 11});
    const IoStatus aborted = device->TapeSpace(TapeDevice::SpaceCode::Blocks, 1);
    EXPECT_NE(aborted, kIoOk);
    EXPECT_FALSE(IsBlankCheck(aborted)) << std::hex << aborted;
}

TEST_F(ScsiDeviceTest, SendsNothingLongerThanTheAdapterTakes)
{
    const std::size_t before = watch->cdbs.size();
    EXPECT_EQ(Write(100'000), kTransferTooLong);
    EXPECT_EQ(watch->cdbs.size(), before);
    EXPECT_THAT(device->GetErrorText(), HasSubstr("tpWrite command cnt = 100000 exceeds adapter bufr size of 65536"));
    EXPECT_EQ(device->GetMaxBlockLength(), CScsiDevice::kDefaultMaxTransfer);
}

TEST_F(ScsiDeviceTest, AWriteLosesAllThatLayBehindIt)
{
    for (int block = 0; block < 4; ++block)
        ASSERT_EQ(Write(10 + block), kIoOk);
    device->WriteFileMarks(1);
    device->Rewind();
    ASSERT_EQ(device->TapeSpace(TapeDevice::SpaceCode::Blocks, 1), kIoOk);
    ASSERT_EQ(Write(50), kIoOk);
    EXPECT_THAT(drive.Contents(), ElementsAre(10, 50));

    // The tape is a file, and is there again for the next drive.
    SimulatedTapeDrive again(file);
    EXPECT_THAT(again.Contents(), ElementsAre(10, 50));
}

TEST_F(ScsiDeviceTest, SignalsTheEndOfTheMedium)
{
    SimulatedTapeDrive small(TestHome() / "small.bin", 1000);
    CScsiDevice device(std::make_unique<WatchedDrive>(small), 0, 3);
    // Hears of the new tape.
    static_cast<void>(device.TestUnitReady());
    const Bytes block(600, 1);
    EXPECT_EQ(device.WriteBlock(block), kIoOk);
    EXPECT_TRUE(IsEndOfMedium(device.WriteBlock(block)));
}

TEST_F(ScsiDeviceTest, TellsOfAMissingTapeAndOfANewOne)
{
    drive.RemoveTape();
    const IoStatus missing = device->TestUnitReady();
    EXPECT_EQ(missing >> 24 & 0x0F, SimulatedTapeDrive::kNotReady);
    drive.LoadTape();
    EXPECT_EQ(device->TestUnitReady() >> 24 & 0x0F, SimulatedTapeDrive::kUnitAttention);
    EXPECT_EQ(device->TestUnitReady(), kIoOk);
}

// The drive program on a local socket, reached as the controller reaches it.
TEST(SimulatedTapeProgram, ServesADriveOnALocalSocket)
{
    const auto socket = TestHome() / "tape.socket";
    const auto pid = StartProgram(BuildFolder() / "bin" / "tapesim",
                                  {"--tape", (TestHome() / "tape.bin").string(), "--socket", socket.string()});
    ASSERT_TRUE(pid);
    std::unique_ptr<ScsiTransport> transport;
    EXPECT_TRUE(Eventually([&] { return (transport = OpenScsiDevice(socket)) != nullptr; }, 10s));
    if (transport) {
        CScsiDevice device(std::move(transport), 0, 5);
        // Hears of the new tape.
        static_cast<void>(device.TestUnitReady());
        const Bytes block(3000, 7);
        EXPECT_EQ(device.WriteBlock(block), kIoOk);
        EXPECT_EQ(device.WriteFileMarks(1), kIoOk);
        EXPECT_EQ(device.Rewind(), kIoOk);
        std::vector<std::uint8_t> buffer(5000);
        std::size_t count = 0;
        EXPECT_EQ(device.ReadBlock(buffer, count), kIoOk);
        EXPECT_EQ(count, 3000u);
        EXPECT_TRUE(IsFileMark(device.ReadBlock(buffer, count)));
    }
    kill(*pid, SIGTERM);
}
