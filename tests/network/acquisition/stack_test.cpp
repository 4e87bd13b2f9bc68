#include "acquisition_rig.h"

#include "support/harness/tools.h"

#include <gmock/gmock.h>
#include <memory>

using namespace testing;

namespace {

// How far a record lies from a multiple of another, relative to the other's largest sample.
double Departure(const SeenRecord& record, const SeenRecord& unit, double factor)
{
    double largest = 0, departure = 0;
    for (std::size_t trace = 0; trace < unit.traces.size(); ++trace)
        for (std::size_t i = 0; i < unit.traces[trace].size(); ++i) {
            largest = std::max(largest, std::abs(double{unit.traces[trace][i]}));
            departure = std::max(departure, std::abs(record.traces[trace][i] - factor * unit.traces[trace][i]));
        }
    return largest > 0 ? departure / largest : 1;
}

class Stacking : public Test {
protected:
    // Every shot of the earth is the same without noise, so a stack is a multiple of one shot.
    void SetUpStack(int shots, std::function<void(CParams&)> change = {})
    {
        ASSERT_TRUE(rig.system.FindBoards());
        CParams& live = rig.params.Live();
        live.m_nClateMode = StackMode::StackOnly;
        live.m_nStackLim = shots;
        live.m_bSendEveryShots = true;
        if (change)
            change(live);
        rig.params.Publish();
        ASSERT_TRUE(rig.Begin());
    }

    // The record that the shot window gets as its `count`-th.
    SeenRecord Shot(int count)
    {
        EXPECT_TRUE(rig.Shoot());
        auto record = rig.shotWindow.WaitFor(count);
        EXPECT_TRUE(record);
        rig.saver.ReleaseAll();
        return record.value_or(SeenRecord{});
    }

    AcquisitionRig rig{"--line 2 --running --signal earth --noise 0 --instant --no-noise-monitor"};
};

TEST_F(Stacking, FourShotsGiveFourTimesTheSignalThenANewStackBegins)
{
    SetUpStack(4);
    const SeenRecord first = Shot(1);
    ASSERT_EQ(first.channels, 16);
    for (int count = 2; count <= 4; ++count)
        EXPECT_LT(Departure(Shot(count), first, count), 1e-5) << count << " shots";
    EXPECT_THAT(rig.saver.Saved(), SizeIs(1)) << "saved once the stack is complete";
    EXPECT_LT(Departure(Shot(5), first, 1), 1e-6) << "a new stack";
}

TEST_F(Stacking, NegativePolarityCancels)
{
    SetUpStack(2);
    const SeenRecord first = Shot(1);
    rig.params.Live().m_bStackPolarityPositive = false;
    rig.params.Publish();
    ASSERT_TRUE(rig.acquisition->Arm(false));
    ASSERT_TRUE(rig.acquisition->Commands().SetAcqs());
    ASSERT_TRUE(rig.acquisition->Arm(true));
    EXPECT_LT(Departure(Shot(2), first, 0), 1e-6);
}

TEST_F(Stacking, UnstackRestoresTheSumBefore)
{
    // The frame serves its messages until the rig is gone, after this body has ended: the count outlives it.
    const auto questions = std::make_shared<std::atomic<int>>(0);
    rig.frame.OnMessage([questions](FrameMessage& message) {
        // The operator takes the third shot out of the stack.
        return std::holds_alternative<FrameMsg::AskUnstack>(message) && ++*questions == 3 ? 1 : 0;
    });
    SetUpStack(8, [](CParams& params) {
        params.m_bAutoSave = false;
        params.m_iUnstackDelay = 5;
    });
    const SeenRecord first = Shot(1);
    EXPECT_LT(Departure(Shot(2), first, 2), 1e-5);
    Shot(3);
    ASSERT_TRUE(Eventually([&] { return *questions == 3; }));
    const auto shown = rig.shotWindow.WaitFor(4);
    ASSERT_TRUE(shown);
    EXPECT_LT(Departure(*shown, first, 2), 1e-5) << "the window shows the stack as it was";
    EXPECT_LT(Departure(Shot(5), first, 3), 1e-5) << "the sum of two shots, and the fourth";
    EXPECT_THAT(rig.frame.LogLines(), Contains("UNSTACK\n")) << "the status of the shot's line, which it ends";
}

// The router hands a complete stack to the saver unsaved, on the road that shows it first and on the one that saves it
// first: only the saver, once the record is on the disk or on tape, marks it saved. This one never writes.
TEST_F(Stacking, AStackIsHandedToTheSaverUnsavedAndStaysSoUntilTheSaverMarksIt)
{
    SetUpStack(1, [](CParams& params) {
        params.m_bAutoSave = true;
        params.m_iUnstackDelay = 5;
    });
    for (const bool shownFirst : {true, false}) {
        if (!shownFirst) {
            rig.params.Live().m_iUnstackDelay = 0;
            rig.params.Publish();
        }
        const std::size_t before = rig.saver.Saved().size();
        ASSERT_TRUE(rig.Shoot());
        ASSERT_TRUE(Eventually([&] { return rig.saver.Saved().size() > before; }));
        EXPECT_EQ(rig.saver.Saved().back().state, DataState::Unsaved) << shownFirst;
        const auto shown = rig.shotWindow.WaitFor(before + 1);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->state, DataState::Unsaved) << shownFirst;
        ASSERT_TRUE(rig.WaitUntilReady());
        EXPECT_EQ(rig.pool.At(rig.params.Snapshot()->m_iCurDataNdx).GetDataState(), DataState::Unsaved) << shownFirst;
        rig.saver.ReleaseAll();
    }
    EXPECT_THAT(rig.frame.All<FrameMsg::SavedMarkChanged>(), IsEmpty());
}

// Undoing the only shot of a stack leaves the survey with no current record: the stack begins again.
TEST_F(Stacking, UnstackingTheFirstShotDropsTheCurrentRecord)
{
    rig.frame.OnMessage([](FrameMessage& message) { return std::holds_alternative<FrameMsg::AskUnstack>(message); });
    SetUpStack(4, [](CParams& params) {
        params.m_bAutoSave = false;
        params.m_iUnstackDelay = 5;
    });
    std::atomic<int> dropped = 0, element = -1;
    rig.acquisition->SetOnNewStack([&](int index) {
        element = index;
        ++dropped;
    });
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(Eventually([&] { return dropped == 1; }));
    EXPECT_EQ(rig.params.Snapshot()->m_iStackCount, 0);
    EXPECT_EQ(element, rig.params.Snapshot()->m_iCurDataNdx) << "the record that was undone";
    EXPECT_THAT(rig.frame.LogLines(), Contains(HasSubstr("UNSTACK")));
}

// A new stack clears the survey's current record, but not while a saver still writes it. Each of the two boards'
// word of the trigger asks for it, naming the record of the stack before.
TEST_F(Stacking, ANewStackLeavesARecordThatIsBeingSaved)
{
    std::atomic<int> cleared = 0, element = -1;
    SetUpStack(2, [](CParams& params) { params.m_bSendEveryShots = false; });
    rig.acquisition->SetOnNewStack([&](int index) {
        element = index;
        ++cleared;
    });
    const auto shoot = [&] { return rig.Shoot() && rig.WaitUntilReady(); };
    ASSERT_TRUE(shoot());
    ASSERT_TRUE(shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(1));
    EXPECT_EQ(cleared, 2);
    ASSERT_TRUE(shoot());
    EXPECT_EQ(cleared, 2) << "the saver holds the record of the last stack";
    ASSERT_TRUE(shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(2));
    rig.saver.ReleaseAll();
    const int lastStack = rig.params.Snapshot()->m_iCurDataNdx;
    ASSERT_TRUE(shoot());
    EXPECT_EQ(cleared, 4);
    EXPECT_EQ(element, lastStack);
}

} // namespace
