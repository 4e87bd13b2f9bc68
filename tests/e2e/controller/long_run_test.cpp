// A day of shots on two lines whose cables lose frames, with a GPS on the serial input, every display window open and
// the geometry tool bar shown. tools/long-run runs two hundred of them; the tests run LONG_RUN_SHOTS, twenty unless it
// is set.

#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Boards on each of the two lines.
const std::vector<int> kLines{3, 3};

int ShotsOfTheRun()
{
    const char* shots = std::getenv("LONG_RUN_SHOTS");
    return shots ? std::atoi(shots) : 20;
}

// What a process holds: its resident memory, threads and open descriptors.
struct Usage {
    long residentKb = 0;
    int threads = 0;
    int descriptors = 0;
};

Usage ReadUsage(const std::filesystem::path& folder)
{
    Usage usage;
    std::ifstream status(folder / "status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            usage.residentKb = std::stol(line.substr(6));
        else if (line.starts_with("Threads:"))
            usage.threads = std::stoi(line.substr(8));
    }
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder / "fd"))
        ++usage.descriptors;
    return usage;
}

// The disk writer's thread of the last record may still be on its way out when the log has told it saved: the least
// of a few looks is the count at rest.
Usage UsageOf(int process)
{
    const std::filesystem::path folder = "/proc/" + std::to_string(process);
    Usage usage = ReadUsage(folder);
    for (int look = 0; look < 5; ++look) {
        std::this_thread::sleep_for(50ms);
        const Usage again = ReadUsage(folder);
        usage = {again.residentKb, std::min(usage.threads, again.threads),
                 std::min(usage.descriptors, again.descriptors)};
    }
    return usage;
}

std::ostream& operator<<(std::ostream& out, const Usage& usage)
{
    return out << usage.residentKb << " kB resident, " << usage.threads << " threads, " << usage.descriptors
               << " descriptors";
}

void ExpectGpsStringOf(int number)
{
    CSeisData record;
    ASSERT_TRUE(ReadRecordFile(record, RecordFile(number)));
    EXPECT_THAT(record.GetSerialString(), HasSubstr("$GPGGA")) << "file " << number;
}

} // namespace

TEST(LongRun, EveryShotOfTwoLossyLinesIsSavedAsTheBoardsSentItWithItsGpsString)
{
    const int shots = ShotsOfTheRun();
    ASSERT_GT(shots, 0);
    SimulatedNetwork network("--lines 2 --boards 3 --instant --signal encoded --loss 0.01 --seed 16");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Close(creating);

    // The GPS on COM2, its sentences matched to shots.
    ConnectGpsOnCom2(desktop);
    if (HasFatalFailure())
        return;
    // Every display window beside the shot, and the tool bar; the others are shown by default.
    for (const char* window : {"ShowSpectraWnd", "ShowPilotWnd", "ShowGeometryToolBar"})
        StoreSetting("", window, 1);
    KeptProcess& running = controller.Start();
    controller.WaitUntilReady(2);

    // Memory, threads and descriptors settle within the first shots; from then on they stay flat.
    const int settled = std::min(shots, 10);
    std::vector<Usage> usage;
    for (int shot = 1; shot <= shots; ++shot) {
        controller.Shoot(shot, 60s);
        if (HasFatalFailure())
            return;
        if (shot >= settled && (shot - settled) % std::max(1, (shots - settled) / 10) == 0)
            usage.push_back(UsageOf(running.Id()));
        if (shot == settled)
            desktop.Screenshot("long_run_every_window");
    }
    usage.push_back(UsageOf(running.Id()));
    for (const Usage& sample : usage)
        std::cout << "after settling: " << sample << '\n';

    const std::string log = SurveyLog();
    EXPECT_EQ(SavedLines(log), shots);
    EXPECT_EQ(Count(log, "NOT SAVED"), 0) << log;
    EXPECT_EQ(network.Command("shots"), std::to_string(shots));
    for (int shot = 1; shot <= shots; ++shot) {
        ExpectRecordOfShot(RecordFile(shot), shot, kLines);
        ExpectGpsStringOf(shot);
    }
    EXPECT_FALSE(std::filesystem::exists(RecordFile(shots + 1)));

    // Threads that served the start-up may end later on; none is added while the shots go on.
    const Usage& settledUsage = usage.front();
    Usage least = settledUsage;
    for (const Usage& sample : usage) {
        EXPECT_LE(sample.threads, settledUsage.threads) << sample;
        EXPECT_LE(sample.descriptors, settledUsage.descriptors) << sample;
        least.threads = std::min(least.threads, sample.threads);
        least.descriptors = std::min(least.descriptors, sample.descriptors);
        // The heap's own slack aside, nothing grows with the shots. The sanitizers keep freed memory aside and
        // shadow it, so their builds grow all the same.
        if (!kSanitized) {
            EXPECT_LT(sample.residentKb, settledUsage.residentKb + 16 * 1024) << sample;
        }
    }
    EXPECT_EQ(usage.back().threads, least.threads);
    EXPECT_EQ(usage.back().descriptors, least.descriptors);
    controller.Close(running);
}
