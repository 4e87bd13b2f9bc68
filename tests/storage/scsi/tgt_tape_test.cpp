// A tape drive that someone else wrote judges our commands: tgt's tape emulation, reached over iSCSI on loopback.
//
// Where tgt departs from the standard for sequential-access devices (measured with its version 1.0.85), nothing here
// leans on it: spacing blocks passes file marks without a word, a backward space over file marks stops behind the mark
// rather than before it, and spacing into the end of the data reports sense key 0 with "end-of-data detected" instead
// of blank check. The drive slots' search for the end of the data follows the standard, as real drives and the
// simulated one do, and is judged there.

#include "platform/process.h"
#include "storage/formats/record_files.h"
#include "storage/scsi/scsi_device.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <fmt/printf.h>
#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

extern "C" {
#include <iscsi/iscsi.h>
#include <iscsi/scsi-lowlevel.h>
}

using testing::ElementsAre;

namespace {

constexpr const char* kTargetName = "iqn.2026-12.halvorn.test:tape";

// One command block after the other, over a libiscsi session.
class IscsiTransport : public ScsiTransport {
public:
    IscsiTransport(const std::string& portal, int lun) : m_lun(lun)
    {
        m_iscsi = iscsi_create_context("iqn.2026-12.halvorn.test:initiator");
        iscsi_set_targetname(m_iscsi, kTargetName);
        iscsi_set_session_type(m_iscsi, ISCSI_SESSION_NORMAL);
        iscsi_set_header_digest(m_iscsi, ISCSI_HEADER_DIGEST_NONE);
        m_connected = iscsi_full_connect_sync(m_iscsi, portal.c_str(), lun) == 0;
    }
    ~IscsiTransport() override
    {
        if (m_connected)
            iscsi_logout_sync(m_iscsi);
        iscsi_destroy_context(m_iscsi);
    }

    bool Connected() const { return m_connected; }

    // MODE SENSE(6) with the command block that the library builds itself; nothing when the drive refuses it.
    std::optional<Bytes> LibraryModeSense(int pageControl, int pageCode, int length)
    {
        scsi_task* task =
            iscsi_modesense6_sync(m_iscsi, m_lun, 0, pageControl, pageCode, 0, static_cast<unsigned char>(length));
        std::optional<Bytes> answer;
        if (task && task->status == SCSI_STATUS_GOOD)
            answer.emplace(task->datain.data, task->datain.data + task->datain.size);
        if (task)
            scsi_free_scsi_task(task);
        return answer;
    }

    ScsiResult Execute(const ScsiCommand& command) override
    {
        ScsiResult result;
        Bytes cdb(command.cdb.begin(), command.cdb.end());
        const int direction = command.direction == ScsiDirection::In    ? SCSI_XFER_READ
                              : command.direction == ScsiDirection::Out ? SCSI_XFER_WRITE
                                                                        : SCSI_XFER_NONE;
        const int length = command.direction == ScsiDirection::None ? 0 : static_cast<int>(command.data.size());
        scsi_task* task = scsi_create_task(static_cast<int>(cdb.size()), cdb.data(), direction, length);
        scsi_iovec buffer{command.data.data(), command.data.size()};
        if (command.direction == ScsiDirection::In)
            scsi_task_set_iov_in(task, &buffer, 1);
        iscsi_data out{static_cast<size_t>(length), command.data.data()};
        scsi_task* done =
            iscsi_scsi_command_sync(m_iscsi, m_lun, task, command.direction == ScsiDirection::Out ? &out : nullptr);
        if (!done) {
            scsi_free_scsi_task(task);
            result.transport = ScsiResult::Transport::Failed;
            return result;
        }
        result.status = static_cast<std::uint8_t>(done->status);
        if (done->residual_status == SCSI_RESIDUAL_UNDERFLOW)
            result.residue = done->residual;
        // With a check condition the response carries the sense behind a two-byte length.
        if (done->status == SCSI_STATUS_CHECK_CONDITION && done->datain.size > 2) {
            const int senseLength = std::min(done->datain.size - 2, done->datain.data[0] << 8 | done->datain.data[1]);
            result.sense.assign(done->datain.data + 2, done->datain.data + 2 + senseLength);
        }
        scsi_free_scsi_task(done);
        return result;
    }

private:
    iscsi_context* m_iscsi = nullptr;
    int m_lun;
    bool m_connected = false;
};

// Also once it is only waiting to be reaped by whoever is its parent now.
bool HasEnded(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int index = 0; index < 3 && stat >> field; ++index) {
    }
    return !stat || field == "Z" || field == "X";
}

// Debian keeps tgt's programs where an ordinary user's search path does not look.
constexpr const char* kTgtd = "/usr/sbin/tgtd";
constexpr const char* kTgtAdmin = "/usr/sbin/tgtadm";
constexpr const char* kTgtImage = "/usr/sbin/tgtimg";

// A port that nothing listens on just now, in the range where tgtd takes its control channel too (up to 32767) and
// the kernel hands out no ports of its own.
int FreeLoopbackPort(std::mt19937& random)
{
    std::uniform_int_distribution<int> pick(20000, 32767);
    for (;;) {
        const int port = pick(random);
        const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(probe);
        if (free)
            return port;
    }
}

// tgtd on a port of its own, with one tape drive whose medium is a fresh image. Runs of the tests side by side each
// get their own daemon: a port that another run took between the look and tgtd's start makes that tgtd give up, and
// the next port is tried.
class TgtDaemon {
public:
    TgtDaemon()
    {
        const auto image = (TestHome() / "tgt-tape.img").string();
        if (RunProgram({kTgtImage, "--op", "new", "--device-type", "tape", "--barcode=HALV01", "--size=20",
                        "--type=data", "--file=" + image})
                .exitCode != 0)
            return;
        std::mt19937 random(std::random_device{}());
        for (int attempt = 0; attempt < 8 && !m_ready; ++attempt) {
            Stop();
            m_port = FreeLoopbackPort(random);
            m_ready = Start(image);
        }
    }
    ~TgtDaemon() { Stop(); }

    bool Ready() const { return m_ready; }
    std::string Portal() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    bool Start(const std::string& image)
    {
        m_pid = StartProgram(kTgtd, {"-f", "-C", Control(), "--iscsi", "portal=" + Portal()});
        if (!m_pid)
            return false;
        // The daemon takes a moment before it listens to its control channel; one that lost its port ends, and where
        // another run's daemon answers on it, that one already has target 1 and refuses a second.
        const bool listens = Eventually(
                                 [&] {
                                     return HasEnded(*m_pid) || Admin({"--mode", "target", "--op", "show"});
                                 },
                                 10s) &&
                             !HasEnded(*m_pid);
        return listens && Admin({"--mode", "target", "--op", "new", "--tid", "1", "--targetname", kTargetName}) &&
               Admin({"--mode", "logicalunit", "--op", "new", "--tid", "1", "--lun", "1", "--bstype", "ssc",
                      "--device-type", "tape", "--backing-store", image}) &&
               Admin({"--mode", "target", "--op", "bind", "--tid", "1", "--initiator-address", "127.0.0.1"});
    }
    void Stop()
    {
        if (!m_pid)
            return;
        // The daemon stops only once it has no target.
        Admin({"--mode", "target", "--op", "delete", "--force", "--tid", "1"});
        RunProgram({kTgtAdmin, "-C", Control(), "--mode", "system", "--op", "delete"});
        if (!Eventually([&] { return HasEnded(*m_pid); }, 5s))
            kill(*m_pid, SIGKILL);
        m_pid.reset();
    }
    std::string Control() const { return std::to_string(m_port); }
    bool Admin(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {kTgtAdmin, "-C", Control(), "--lld", "iscsi"});
        return RunProgram(arguments).exitCode == 0;
    }

    int m_port = 0;
    std::optional<int> m_pid;
    bool m_ready = false;
};

// A session with the daemon's drive, once the drive is ready. `library` is the session's own transport, which the
// device owns, for what the library itself sends.
struct TgtTapeDrive : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(tgt.Ready()) << "tgtd did not start";
        auto transport = std::make_unique<IscsiTransport>(tgt.Portal(), 1);
        ASSERT_TRUE(transport->Connected());
        library = transport.get();
        device = std::make_unique<CScsiDevice>(std::move(transport), 0, 1);
        ASSERT_TRUE(Eventually([&] { return device->TestUnitReady() == kIoOk; }, 10s));
    }

    const TgtDaemon tgt;
    IscsiTransport* library = nullptr;
    std::unique_ptr<CScsiDevice> device;
};

std::unique_ptr<CSeisData> Shot(int fileNumber)
{
    auto shot = MakeTestRecord(4, 600, 250'000,
                               [&](int trace, int sample) { return float(fileNumber * 100 + trace + sample % 7); });
    shot->m_fileType = FileType::Seg2;
    return shot;
}

} // namespace

TEST_F(TgtTapeDrive, WritesSpacesAndReadsRecords)
{
    CScsiDevice& device = *this->device;
    ASSERT_TRUE(device.Inquiry());
    EXPECT_EQ(device.Kind(), ScsiDeviceKind::SequentialAccess);

    FakeFrame frame;
    ASSERT_EQ(device.Rewind(), kIoOk);
    for (int file = 1; file <= 4; ++file)
        ASSERT_TRUE(WriteToTape(*Shot(file), device, file).Ok()) << file;
    // Closed as the drive slots close a tape: a second mark behind the last file's, and back before it.
    ASSERT_EQ(device.WriteFileMarks(1), kIoOk);
    ASSERT_EQ(device.TapeSpace(TapeDevice::SpaceCode::FileMarks, -1), kIoOk);
    ASSERT_EQ(device.Rewind(), kIoOk);

    auto record = MakeTestRecord(2, 16, 1'000'000);
    record->m_fileType = FileType::Seg2;
    const auto readFile = [&](int count) {
        return ReadTapeFileRelative(*record, device, count) == kIoOk ? record->m_nFileNumber : -1;
    };
    EXPECT_EQ(readFile(0), 1);
    EXPECT_EQ(readFile(1), 3) << "one file skipped";
    EXPECT_EQ(readFile(-2), 3) << "the same file again";
    EXPECT_EQ(readFile(-3), 2) << "the one before";
    EXPECT_EQ(TraceOf(*record, 1), TraceOf(*Shot(2), 1));
    ASSERT_EQ(ReadTapeFileByNumber(*record, device, 4, true), kIoOk);
    EXPECT_EQ(record->m_nFileNumber, 4);

    // Past the last file the drive reports the end of the data.
    std::vector<std::uint8_t> buffer(65536);
    std::size_t count = 0;
    const IoStatus end = device.ReadBlock(buffer, count);
    EXPECT_TRUE(IsFileMark(end) || IsBlankCheck(end)) << std::hex << end;
    // tgt says "end-of-data detected" under sense key 0 where the standard has blank check; either way the space
    // fails, and nothing counts as a blank tape that is not one.
    const IoStatus beyond = device.TapeSpace(TapeDevice::SpaceCode::Blocks, 1);
    EXPECT_NE(beyond, kIoOk);
    EXPECT_FALSE(IsFileMark(beyond)) << std::hex << beyond;
}

// tgt reads the current, changeable and default values of its pages, and keeps no saved ones.
TEST_F(TgtTapeDrive, SensesTheModePagesThatItReports)
{
    CScsiDevice& device = *this->device;

    struct Case {
        int pageControl;
        int pageCode;
        int length;
    };
    // All pages, the device configuration page (0x10) and data compression (0x0F), and a length that takes only the
    // header and the block descriptor.
    for (const Case& sense : {Case{0, 0x3F, 255}, Case{1, 0x10, 255}, Case{2, 0x0F, 255}, Case{0, 0x10, 12}}) {
        SCOPED_TRACE(testing::Message() << sense.pageControl << " " << std::hex << sense.pageCode << " " << std::dec
                                        << sense.length);
        const std::optional<Bytes> expected =
            library->LibraryModeSense(sense.pageControl, sense.pageCode, sense.length);
        ASSERT_TRUE(expected);
        ASSERT_GT(expected->size(), 4u);
        std::vector<std::uint8_t> page(sense.length, 0xEE);
        ASSERT_EQ(device.ModeSense(sense.pageControl, sense.pageCode, page), kIoOk);
        EXPECT_TRUE(std::equal(expected->begin(), expected->end(), page.begin()));
        // Nothing that the drive did not send is left of what the buffer held.
        EXPECT_TRUE(std::all_of(page.begin() + static_cast<std::ptrdiff_t>(expected->size()), page.end(),
                                [](std::uint8_t byte) { return byte == 0; }));
        const std::size_t first = 4 + page[3];
        if (sense.pageCode != 0x3F && first < expected->size()) {
            EXPECT_EQ(page[first] & 0x3F, sense.pageCode);
        }
    }

    std::vector<std::uint8_t> page(255);
    const IoStatus refused = device.ModeSense(3, 0x10, page);
    EXPECT_EQ(refused >> 24 & 0x0F, 5u) << "illegal request";
    EXPECT_EQ(device.GetErrorText(), fmt::sprintf("SCSI Error during ModeSense   ID 1 HA 0 Err %x", refused));
}

// This tgt does not know ERASE (illegal request, invalid operation code): the refusal is reported as one and leaves
// the tape as it was. What an erase does is judged on the simulated drive.
TEST_F(TgtTapeDrive, RefusesEraseAndKeepsTheTape)
{
    CScsiDevice& device = *this->device;

    // A fresh tape, at its beginning.
    const Bytes block(100, 0x5A);
    ASSERT_EQ(device.WriteBlock(block), kIoOk);
    ASSERT_EQ(device.WriteFileMarks(1), kIoOk);
    ASSERT_EQ(device.Rewind(), kIoOk);
    std::vector<std::uint8_t> buffer(200);
    std::size_t count = 0;
    ASSERT_EQ(device.ReadBlock(buffer, count), kIoOk);

    for (const bool longErase : {false, true}) {
        const IoStatus refused = device.Erase(longErase);
        EXPECT_EQ(refused >> 24 & 0x0F, 5u) << std::hex << refused;
        EXPECT_EQ(device.Sense()[12], 0x20) << "invalid operation code";
        EXPECT_EQ(device.GetErrorText(), fmt::sprintf("SCSI Error during Erase   ID 1 HA 0 Err %x", refused));
        EXPECT_FALSE(device.IsTapeAtBoundary()) << "the tape stands behind a block still";
    }
    EXPECT_TRUE(IsFileMark(device.ReadBlock(buffer, count)));
    ASSERT_EQ(device.Rewind(), kIoOk);
    ASSERT_EQ(device.ReadBlock(buffer, count), kIoOk);
    EXPECT_EQ(count, block.size());
}
