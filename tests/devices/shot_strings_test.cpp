#include "devices/strings/string_parsing.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "sim/serial/gps_receiver.h"
#include "sim/serial/serial_boxes.h"

#include "support/devices/device_station.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>
#include <set>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

constexpr int kInputPort = 1; // COM2

// The serial input wired to a device, as the shot worker sees it.
struct Bench : DeviceStation {
    explicit Bench(sim::SerialPeer& device, std::function<void(SerialInputSettings&)> adjust = {})
    {
        device.Wire(kInputPort + 1);
        SerialInputSettings& input = config.m_SerialIn;
        input.m_bEnable = true;
        input.m_nPort = kInputPort;
        if (adjust)
            adjust(input);
        std::filesystem::create_directories(ResolvePath("C:\\Survey"));
        logs.ReopenSideLogs("C:\\Survey\\Line1.log", false);
        EXPECT_TRUE(devices.Ports().OpenInput());
    }

    std::string NavigationLog() { return ReadTextFile(ResolvePath("C:\\Survey\\Line1.Nav.txt")).value_or(""); }
};

double SecondOfDay(Clock::WallTime time)
{
    return SecondOfLocalDay(time);
}

// Lets the shot pass and the sentences after it come in, as they have by the time its record is complete: the
// receiver has sent two fixes after the trigger, and the program has read all that was sent.
void AwaitShot(const sim::GpsReceiver& gps, Clock::WallTime trigger)
{
    const auto passed = [&] {
        std::set<Clock::WallTime> fixes;
        for (const sim::GpsReceiver::Sent& sent : gps.History())
            if (sent.time > trigger)
                fixes.insert(sent.time);
        return fixes.size() >= 2 && gps.Unread() == 0;
    };
    ASSERT_TRUE(Eventually(passed, 10s));
}

// The line that a device sent has reached the program.
void AwaitLine(const sim::SerialPeer& device)
{
    ASSERT_TRUE(Eventually([&] { return device.Unread() == 0; }, 10s));
}

TEST(ShotStrings, EachShotGetsTheSentenceNearestItsTriggerAlsoAcrossMidnightAndAfterAnOverlongLine)
{
    // Local midnight falls in the middle of the shots.
    const auto midnight =
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) + std::chrono::days(1);
    std::tm local{};
    const std::time_t probe = std::chrono::system_clock::to_time_t(midnight);
    localtime_r(&probe, &local);
    const auto localMidnight = midnight - std::chrono::seconds(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    Clock::SetWall(localMidnight - 1500ms);

    sim::GpsReceiver gps({.rate = 5, .kinds = {sim::GpsReceiver::Kind::Gga, sim::GpsReceiver::Kind::Rmc}});
    Bench bench(gps, [](SerialInputSettings& input) {
        input.m_nStringTypeToStore = SerialInputSettings::kStoreGpgga | SerialInputSettings::kStoreGprmc;
    });

    std::vector<std::string> matched;
    for (int file = 1; file <= 4; ++file) {
        std::this_thread::sleep_for(450ms);
        if (file == 3)
            gps.SendOverlong(5000);
        // Near one sentence, so that a late reader cannot make another the nearer.
        const Clock::WallTime trigger = gps.History().back().time + 40ms;
        AwaitShot(gps, trigger);
        const auto text = bench.devices.GetSerialInputStrings(file, SecondOfDay(trigger));
        const auto nearest = gps.NearestTo(trigger);
        ASSERT_TRUE(text && nearest) << "file " << file;
        EXPECT_EQ(*text, nearest->text) << "file " << file;
        matched.push_back(fmt::sprintf("File: %d, %s, ", file, nearest->text.substr(0, nearest->text.size() - 2)));
    }
    Clock::SetWall(std::nullopt);

    const auto lines = bench.frame.LogLines();
    ASSERT_EQ(lines.size(), 4u);
    for (int file = 1; file <= 4; ++file) {
        EXPECT_THAT(lines[file - 1], HasSubstr(fmt::sprintf(" - Received at ")));
        EXPECT_THAT(lines[file - 1], HasSubstr(fmt::sprintf(" for File %d\n", file)));
        EXPECT_THAT(bench.NavigationLog(), HasSubstr(matched[file - 1]));
    }
    EXPECT_EQ(bench.devices.Alarm().Counters().missedSerialStrings, 0);
}

TEST(ShotStrings, SentencesOfAKindThatIsNotStoredAreNeverTaken)
{
    sim::GpsReceiver gps({.rate = 10, .kinds = {sim::GpsReceiver::Kind::Zda, sim::GpsReceiver::Kind::Gga}});
    Bench bench(gps, [](SerialInputSettings& input) { input.m_nStringTypeToStore = SerialInputSettings::kStoreGpzda; });
    std::this_thread::sleep_for(300ms);
    for (int file = 1; file <= 3; ++file) {
        const Clock::WallTime trigger = Clock::Wall();
        AwaitShot(gps, trigger);
        const auto text = bench.devices.GetSerialInputStrings(file, SecondOfDay(trigger));
        ASSERT_TRUE(text);
        EXPECT_THAT(*text, StartsWith("$GPZDA"));
    }
}

TEST(ShotStrings, SilenceCountsAMissedStringAndRaisesItsAlarmAtTheThreshold)
{
    sim::GpsReceiver gps({.rate = 5});
    gps.SetSilent(true);
    Bench bench(gps);
    CParams& params = bench.params.Live();
    params.m_iMaxMissedSerialString = 2;
    params.Alarm(AlarmCode::SerialStringMissing) = {true, false, false};
    bench.params.Publish();

    for (int file = 1; file <= 3; ++file)
        EXPECT_FALSE(bench.devices.GetSerialInputStrings(file, SecondOfDay(Clock::Wall())));
    EXPECT_EQ(bench.devices.Alarm().Counters().missedSerialStrings, 3);
    bench.devices.Alarm().CheckAlarms();
    bench.devices.Alarm().CheckAlarms(); // the same count again raises nothing
    EXPECT_THAT(bench.frame.LogLines(),
                ElementsAre(StartsWith("ALARM: Serial string not detected more than 3 strings missed")));
}

TEST(ShotStrings, AShotNumberThatDriftsFromTheFileNumberRaisesItsAlarmOnceForEachNewOffset)
{
    // The navigation system sends "SP <shot>" when it fires.
    sim::GpsReceiver unused({.rate = 0.001});
    Bench bench(unused, [](SerialInputSettings& input) {
        input.m_nStringTypeToStore = kStoreOtherStrings;
        input.m_bCompareShotAndFileId = true;
        input.m_nNavColumnForShotId = 2;
    });
    bench.params.Live().Alarm(AlarmCode::ShotNumberMismatch) = {true, false, false};
    bench.params.Publish();

    for (const auto& [file, shot] : {std::pair{1240, 1234}, {1241, 1235}, {1242, 1237}}) {
        const Clock::WallTime trigger = Clock::Wall();
        unused.Send(fmt::sprintf("SP %d\r\n", shot));
        AwaitLine(unused);
        EXPECT_TRUE(bench.devices.GetSerialInputStrings(file, SecondOfDay(trigger)));
    }
    std::vector<std::string> alarms;
    for (const std::string& line : bench.frame.LogLines())
        if (line.starts_with("ALARM"))
            alarms.push_back(line);
    EXPECT_THAT(alarms, ElementsAre(StartsWith("ALARM: Shot number and file number not matched!"),
                                    StartsWith("ALARM: Shot number and file number not matched!")));
}

TEST(ShotStrings, TheCounterBoxGetsTheExactPollAndItsDepthIsRead)
{
    sim::CounterBox counter({});
    Bench bench(counter, [](SerialInputSettings& input) {
        input.m_bEnableDurantCounter = true;
        input.m_nStringTypeToStore = kStoreOtherStrings;
    });
    bench.params.Live().m_iStackCount = 2;
    bench.params.Publish();

    const auto reply = bench.devices.GetSerialInputStrings(7, SecondOfDay(Clock::Wall()));
    ASSERT_TRUE(reply);
    EXPECT_THAT(counter.Polls(), ElementsAre(">01RCD06A\r"));
    EXPECT_FLOAT_EQ(ParseDepthSounderString(*reply), static_cast<float>(counter.LastDepth()));
    EXPECT_THAT(bench.frame.LogLines(), ElementsAre(testing::EndsWith(" for File 7, Stack 2\n")));

    counter.SetSilent(true);
    EXPECT_FALSE(bench.devices.GetSerialInputStrings(8, SecondOfDay(Clock::Wall())));
    EXPECT_EQ(counter.Polls().size(), 4u);
    EXPECT_EQ(bench.devices.Alarm().Counters().missedSerialStrings, 3);
}

TEST(StringParsing, ReadsFieldsKindsAndDepths)
{
    EXPECT_EQ(GetStringField("  SP 1234 77 ", 2), 1234);
    EXPECT_EQ(GetStringField("SP 1234", 3), -1);
    EXPECT_EQ(GetStringField("SP x", 2), 0);
    EXPECT_EQ(GetStringField("", 1), -1);

    EXPECT_TRUE(IsStoredStringType("$GPRMC,1", SerialInputSettings::kStoreGprmc));
    EXPECT_FALSE(IsStoredStringType("$GPRMC,1", SerialInputSettings::kStoreGpgga));
    EXPECT_FALSE(IsStoredStringType("TEST STRING", SerialInputSettings::kStoreGpgga));
    EXPECT_TRUE(IsStoredStringType("TEST STRING", kStoreOtherStrings));

    EXPECT_FLOAT_EQ(ParseDepthSounderString(sim::CounterBox::Reply(12.5, '\r')), 12.5f);
    std::string damaged = sim::CounterBox::Reply(12.5, '\r');
    damaged[4] = '3';
    EXPECT_EQ(ParseDepthSounderString(damaged), 0);
    EXPECT_FLOAT_EQ(ParseDepthSounderString("DEPTH = 7.25"), 7.25f);
    EXPECT_EQ(ParseDepthSounderString("A"), 0);
    EXPECT_EQ(ParseDepthSounderString("no value"), 0);
}

TEST(StringParsing, TimesOfDayAreComparedTheShortWayRoundMidnight)
{
    EXPECT_NEAR(SecondsBetween(86399.9, 0.1), 0.2, 1e-9);
    EXPECT_NEAR(SecondsBetween(0.1, 86399.9), -0.2, 1e-9);
    EXPECT_NEAR(SecondsBetween(36000, 36000.3), 0.3, 1e-9);
}

} // namespace

namespace {

// Strings that arrive at chosen moments of the day, around triggers at chosen moments.
class Timeline {
public:
    Timeline() : m_tenOClock(LocalTenOClock()) { m_device.SetSilent(true); }

    ~Timeline() { Clock::SetWall(std::nullopt); }

    sim::GpsReceiver& Device() { return m_device; }

    // The reader stamps the string at the moment given, in seconds after ten o'clock.
    void Arrive(const std::string& text, double at)
    {
        Clock::SetWall(m_tenOClock + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at)));
        m_device.Send(text + "\r\n");
        // Long enough for the reader to have stamped it before the clock is set again.
        std::this_thread::sleep_for(150ms);
    }

    double Trigger(double at) const { return 36000 + at; }

private:
    static Clock::WallTime LocalTenOClock()
    {
        const auto now = std::chrono::system_clock::now();
        const std::time_t whole = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&whole, &local);
        local.tm_hour = 10;
        local.tm_min = local.tm_sec = 0;
        return std::chrono::system_clock::from_time_t(std::mktime(&local));
    }

    sim::GpsReceiver m_device{{.rate = 0.001}};
    Clock::WallTime m_tenOClock;
};

TEST(ShotStrings, TheWindowDecidesWhatIsTakenAndWhatWaitsForTheNextShot)
{
    Timeline timeline;
    Bench bench(timeline.Device(), [](SerialInputSettings& input) { input.m_nStringTypeToStore = kStoreOtherStrings; });
    const auto shot = [&](int file, double at) {
        return bench.devices.GetSerialInputStrings(file, timeline.Trigger(at)).value_or("none");
    };

    // Before the trigger, then nearer after it: the nearer is taken.
    timeline.Arrive("EARLY", -0.4);
    timeline.Arrive("NEAR", 0.3);
    EXPECT_EQ(shot(1, 0), "NEAR\r\n");

    // The farther one waits, and is judged first at the next shot.
    timeline.Arrive("FIRST", 20.3);
    timeline.Arrive("SECOND", 20.9);
    EXPECT_EQ(shot(2, 20), "FIRST\r\n");
    EXPECT_EQ(shot(3, 21.5), "SECOND\r\n");

    // One after the window waits too, but is too early for the shot after.
    timeline.Arrive("LATE", 42);
    EXPECT_EQ(shot(4, 40), "none");
    EXPECT_EQ(shot(5, 50), "none");
    EXPECT_EQ(bench.devices.Alarm().Counters().missedSerialStrings, 2);

    // Just after midnight, for a trigger just before it.
    timeline.Arrive("MIDNIGHT", 50400 + 0.2);
    EXPECT_EQ(bench.devices.GetSerialInputStrings(6, 86400 - 0.1).value_or("none"), "MIDNIGHT\r\n");
}

} // namespace
