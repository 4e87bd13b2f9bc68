#include "core/operator/messages.h"

#include "core/logging/error_log.h"
#include "platform/drives.h"
#include "platform/event.h"
#include "platform/file.h"
#include "support/frame/fake_frame.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

// One letter for each message: Line, Warning, Update, Sound.
std::string Kinds(FakeFrame& frame)
{
    std::string kinds;
    for (const FrameMessage& message : frame.Messages())
        kinds += std::visit(Overloaded{[](const FrameMsg::LogLine&) { return 'L'; },
                                       [](const FrameMsg::AlarmWarning&) { return 'W'; },
                                       [](const FrameMsg::LogUpdate&) { return 'U'; },
                                       [](const FrameMsg::Sound&) { return 'S'; }, [](const auto&) { return '?'; }},
                            message);
    frame.Clear();
    return kinds;
}

TEST(Messages, ABurstArrivesWholeAndInOrderWhileTheFrameIsBlocked)
{
    constexpr int kThreads = 8;
    constexpr int kTexts = 5000;
    Event released(Event::Mode::Manual);
    FakeFrame frame;
    frame.OnMessage([&](FrameMessage&) { return released.Wait(); });
    {
        std::vector<std::jthread> senders;
        for (int sender = 0; sender < kThreads; ++sender)
            senders.emplace_back([sender] {
                for (int i = 0; i < kTexts; ++i)
                    FormatLogMessage("%d says %d\n", sender, i);
            });
    }
    released.Set();

    std::vector<int> next(kThreads);
    for (const std::string& line : frame.LogLines()) {
        const int sender = line.front() - '0';
        ASSERT_EQ(line, fmt::format("{} says {}\n", sender, next.at(sender)++));
    }
    EXPECT_THAT(next, Each(kTexts));
}

TEST(Messages, LongAndMalformedTextsAreCutOrReplaced)
{
    FakeFrame frame;
    const std::string longest(511, 'x');
    ShowMessageBox(longest + "100%");
    PostMessageBox(longest + "more");
    PostMessageBoxFmt({}, "%s!", longest);
    FormatLogMessage("%s", longest);
    FormatLogMessage("%s!", longest);
    FormatLogMessage("%d and %d", 1);
    EXPECT_THAT(frame.Boxes(), ElementsAre(longest + "100%", longest, "Message Format Error"));
    EXPECT_THAT(frame.LogLines(), ElementsAre(longest, "Message Format Error\n", "Message Format Error\n"));
}

TEST(Messages, TheOperatorsAnswerComesBack)
{
    FakeFrame frame;
    frame.Answer({BoxAnswer::No});
    const BoxStyle style(BoxButtons::YesNo, BoxIcon::Question);
    EXPECT_EQ(SendMessageBoxFmt(style, "Eject tape %d?", 2), BoxAnswer::No);
    EXPECT_TRUE(PostMessageBox("Tape ejected"));
    EXPECT_THAT(frame.All<FrameMsg::ShowBox>(), ElementsAre(FieldsAre("Eject tape 2?", style, false, true),
                                                            FieldsAre("Tape ejected", BoxStyle(), false, false)));
}

TEST(Messages, WithoutAFrameNothingWaitsAndErrorsAreStillLogged)
{
    EXPECT_FALSE(PostMessageBox("lost"));
    EXPECT_EQ(SendMessageBox("lost"), BoxAnswer::None);

    SetFramelessBox([](const std::string&, BoxStyle) { return BoxAnswer::Yes; });
    EXPECT_EQ(ShowMessageBox("Start anew?", BoxButtons::YesNo), BoxAnswer::Yes);
    SetFramelessBox({});

    PostErrorLogMessage("board %d failed", 3);
    EXPECT_THAT(ReadTextFile(ResolvePath(GetErrorLogPath())), Optional(EndsWith("] board 3 failed\n")));
}

TEST(Alarms, TheFlagsDecideWhereAnAlarmGoes)
{
    const struct {
        bool visual, sound, box;
        const char* kinds;
    } cases[] = {{true, true, true, "LWS"}, {true, false, false, "LW"}, {false, true, true, "UUS"},
                 {false, false, true, "U"}, {false, true, false, "US"}, {false, false, false, ""}};
    FakeFrame frame;
    int boxAlarms = 0;
    SetAlarmBoxListener([&] { ++boxAlarms; });
    for (const auto& [visual, sound, box, kinds] : cases) {
        const int before = boxAlarms;
        RaiseAlarm(AlarmCode::DataNotSaved, visual, sound, box, "ALARM: Data not saved!!!");
        // The line's summary counts the alarm once, however many ways it is given.
        const auto counted = std::ranges::count_if(frame.Messages(), [](const FrameMessage& message) {
            if (const auto* update = std::get_if<FrameMsg::LogUpdate>(&message))
                return update->alarm == AlarmCode::DataNotSaved;
            return std::holds_alternative<FrameMsg::AlarmWarning>(message);
        });
        EXPECT_EQ(counted, *kinds ? 1 : 0) << kinds;
        EXPECT_EQ(Kinds(frame), kinds);
        EXPECT_EQ(boxAlarms - before, box ? 1 : 0) << kinds;
    }

    RaiseAlarm(AlarmCode::Notice, true, true, true, "Look");
    EXPECT_EQ(Kinds(frame), "W");

    SetAlarmSoundBusy(true);
    RaiseAlarm(AlarmCode::DiskFull, true, true, false, "ALARM: full");
    SetAlarmSoundBusy(false);
    EXPECT_EQ(Kinds(frame), "LW");

    EXPECT_TRUE(EnableAlarms(false));
    RaiseAlarm(AlarmCode::DiskFull, true, true, true, "ALARM: full");
    EXPECT_FALSE(EnableAlarms(true));
    EXPECT_EQ(Kinds(frame), "");
    EXPECT_EQ(boxAlarms, 3) << "a notice and a disabled alarm reach no box";
    SetAlarmBoxListener({});
}

TEST(Alarms, TheTimeAlwaysFitsAndTheWarningLacksThePrefix)
{
    FakeFrame frame;
    RaiseAlarm(AlarmCode::PeakNoise, true, false, false, "ALARM: %s", std::string(493, 'x'));
    RaiseAlarm(AlarmCode::PeakNoise, true, false, false, "Bare");
    const std::string time = "  [0-9]{2}:[0-9]{2}:[0-9]{2}\n";
    EXPECT_THAT(frame.LogLines().at(0), MatchesRegex("ALARM: x{485}" + time));
    EXPECT_THAT(frame.Texts<FrameMsg::AlarmWarning>(),
                ElementsAre(MatchesRegex("x{485}" + time), MatchesRegex("Bare" + time)));
}

} // namespace
