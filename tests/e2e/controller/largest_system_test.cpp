// The largest system that the controller takes: 132 boards and 1056 channels on 17 lines. Each record is drawn in the
// shot window and saved, once in each format, with every trace where it belongs.

#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QImage>
#include <gmock/gmock.h>

using namespace std::chrono_literals;

namespace {

// Boards on each line of sim/with-boards --largest.
std::vector<int> LargestLines()
{
    std::vector<int> lines(13, 8);
    lines.resize(17, 7);
    return lines;
}

// The storage parameters' data type: the checked format has the focus, and each Down takes the next.
void ChooseNextFormat(Desktop& desktop)
{
    desktop.Keys("alt+5 1");
    desktop.Activate("Storage Parameters");
    desktop.Keys("Tab Tab Down Return");
    desktop.WaitUntilClosed("Storage Parameters");
    desktop.Activate("QV_Survey.0000.log");
}

// The shot window takes the left half of the frame; its traces darken a good part of it.
double DarkShareOfShotWindow(const QImage& screen)
{
    int dark = 0, all = 0;
    for (int y = screen.height() / 6; y < screen.height() * 9 / 10; y += 2)
        for (int x = screen.width() / 16; x < screen.width() / 2; x += 2, ++all)
            dark += qGray(screen.pixel(x, y)) < 96;
    return static_cast<double>(dark) / all;
}

} // namespace

TEST(LargestSystem, RecordsShowsAndSavesAShotInEachFormat)
{
    SimulatedNetwork network("--largest --instant --signal encoded");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    // Seventeen lines are as many as there may be, which the operator is told.
    // A box with only OK is not closed by a stray Enter.
    ActivateExactly(desktop, "QV", 120s);
    desktop.Keys("space");
    controller.CreateSurvey(180s);

    // In the order of the storage parameters' data types: SEG-2, SEG-D, SEG-Y.
    const std::string extensions[] = {"dat", "sgd", "sgy"};
    for (int shot = 1; shot <= std::ssize(extensions); ++shot) {
        const std::string& extension = extensions[shot - 1];
        SCOPED_TRACE(extension);
        if (shot > 1)
            ChooseNextFormat(desktop);
        controller.Shoot(shot, 120s);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(Eventually([&] { return DarkShareOfShotWindow(desktop.Screen()) > 0.05; }, kWaitLimit));
        desktop.Screenshot("largest_system_" + extension);
        ExpectRecordOfShot(RecordFile(shot, extension), shot, LargestLines());
    }
    EXPECT_EQ(SavedLines(SurveyLog()), 3);
    EXPECT_THAT(SurveyLog(), testing::HasSubstr("Channels=1056"));
    controller.Close(running);
}
