#include "core/files/folders.h"
#include "core/settings/hidden_modes.h"
#include "core/settings/registry.h"
#include "devices/debugger/serial_debugger.h"
#include "devices/debugger/test_sentences.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "sim/serial/serial_boxes.h"

#include <gmock/gmock.h>

#include <set>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

// The ticks, from 1, at which the schedule did what `pick` says.
std::vector<int> TicksWhere(SerialTestSchedule& schedule, int ticks, bool (*pick)(const SerialTestSchedule::Tick&),
                            std::vector<std::string>* lines = nullptr)
{
    std::vector<int> found;
    for (int tick = 1; tick <= ticks; ++tick) {
        const auto next = schedule.SerialTestTimerTick(10 + (tick - 1) * 0.1);
        if (pick(next))
            found.push_back(tick);
        if (lines && !next.line.empty())
            lines->push_back(next.line);
    }
    return found;
}

TEST(SerialDebugger, TriggersEveryIntervalAndSendsSentencesAtIntervalsBetweenTheLimits)
{
    SerialDebuggerSettings settings;
    settings.triggerOut = settings.serialOut = true;
    settings.minStringIntervalMs = 100;
    settings.maxStringIntervalMs = 2000;
    SerialTestSchedule schedule(settings, true, 3);
    ASSERT_EQ(schedule.Period(), 100ms);

    std::vector<std::string> lines;
    const auto triggers = TicksWhere(schedule, 350, [](const auto& tick) { return tick.trigger; });
    EXPECT_THAT(triggers, testing::ElementsAre(101, 201, 301));

    SerialTestSchedule sentences(settings, true, 3);
    const auto sent = TicksWhere(
        sentences, 2000, [](const auto& tick) { return tick.sentence; }, &lines);
    std::set<int> gaps;
    for (std::size_t i = 1; i < sent.size(); ++i)
        gaps.insert(sent[i] - sent[i - 1]);
    EXPECT_GE(*gaps.begin(), 1);
    EXPECT_LE(*gaps.rbegin(), 20);
    EXPECT_GT(gaps.size(), 5u);
    EXPECT_THAT(lines, testing::Contains(HasSubstr(", Trigger , ")));
    EXPECT_THAT(lines.front(), StartsWith(std::string(SampleSentences()[0]) + ", [ "));
}

TEST(SerialDebugger, WithoutAPortOnlyTheTriggersAreLogged)
{
    SerialDebuggerSettings settings;
    settings.triggerOut = settings.serialOut = true;
    settings.triggerIntervalMs = 1000;
    SerialTestSchedule schedule(settings, false, 1);
    std::vector<std::string> lines;
    TicksWhere(
        schedule, 30, [](const auto& tick) { return tick.sentence; }, &lines);
    EXPECT_THAT(lines,
                testing::ElementsAre(StartsWith("[ 11.000, Trigger Only ]"), StartsWith("[ 12.000, Trigger Only ]")));
}

TEST(SerialDebugger, BogusSentencesComeInTurnAndWrapAround)
{
    SerialDebuggerSettings settings;
    settings.serialOut = settings.bogusStrings = true;
    SerialTestSchedule schedule(settings, true, 1);
    std::vector<std::string> lines;
    TicksWhere(
        schedule, static_cast<int>(MalformedSentences().size()) * 2 + 2, [](const auto& tick) { return tick.sentence; },
        &lines);
    ASSERT_GT(lines.size(), MalformedSentences().size());
    EXPECT_THAT(lines[0], StartsWith(std::string(MalformedSentences()[0]) + ", "));
    EXPECT_THAT(lines[MalformedSentences().size()], StartsWith(std::string(MalformedSentences()[0]) + ", "));
}

TEST(SerialDebugger, StaysOffWithoutTheCode)
{
    EXPECT_TRUE(RegSetDwordValue("SerialAndTriggerDebugger", "EnableAutoTriggerOutDebugger", 1));
    EXPECT_TRUE(RegSetDwordValue("SerialAndTriggerDebugger", "LogSerialStringIn", 1));
    SerialAndTriggerDebugger debugger;
    debugger.ReadSerialAndTriggerDebuggerFromRegistry();
    EXPECT_FALSE(debugger.GetSettings().triggerOut);
    EXPECT_FALSE(debugger.GetSettings().logStringsIn);
    int period = 0;
    EXPECT_TRUE(RegQueryInt("SerialAndTriggerDebugger", "SerialStringOutAndTriggerDebuggerTimerPeriodInMs", period));
    EXPECT_EQ(period, 100);

    EXPECT_TRUE(RegSetDwordValue("SerialAndTriggerDebugger", "DebugSerialCode",
                                 GetUnlockCode(UnlockCode::SerialAndTriggerDebugger)));
    debugger.ReadSerialAndTriggerDebuggerFromRegistry();
    EXPECT_TRUE(debugger.GetSettings().triggerOut);
    EXPECT_TRUE(debugger.GetSettings().logStringsIn);
}

} // namespace

namespace {

TEST(SerialDebugger, SendsSentencesOnItsPortFiresTriggersAndLogsBoth)
{
    sim::ByteListener loop;
    loop.Wire(4);
    const std::string section = "SerialAndTriggerDebugger";
    EXPECT_TRUE(RegSetDwordValue(section, "DebugSerialCode", GetUnlockCode(UnlockCode::SerialAndTriggerDebugger)));
    for (const char* name : {"EnableAutoTriggerOutDebugger", "EnableAutoSerialOutDebugger", "LogSerialStringOut"})
        EXPECT_TRUE(RegSetDwordValue(section, name, 1));
    EXPECT_TRUE(RegSetDwordValue(section, "TriggerIntervalInMs", 1000));
    SerialAndTriggerDebugger debugger;
    debugger.ReadSerialAndTriggerDebuggerFromRegistry();

    Clock::SetSpeed(50); // the first tick comes 10 s after the start
    std::atomic<int> triggers = 0;
    debugger.StartSerialTestTimer([&] { ++triggers; });
    Clock::Sleep(13s);
    debugger.StopSerialTestTimer();
    Clock::SetSpeed(1);

    EXPECT_GE(triggers, 2);
    EXPECT_TRUE(debugger.LastTriggerTime());
    const std::string heard = loop.Bytes();
    EXPECT_THAT(heard, StartsWith(std::string(SampleSentences()[0]) + ", [ "));
    EXPECT_THAT(heard, HasSubstr("Trigger , "));
    const auto log = ReadTextFile(
        ResolvePath(MakeFolderFilePath(MakeParamsFilePath(kSurveyParametersFolder), "SerialStrOutTest.txt")));
    ASSERT_TRUE(log);
    EXPECT_THAT(*log, StartsWith(std::string(SampleSentences()[0])));
}

} // namespace
