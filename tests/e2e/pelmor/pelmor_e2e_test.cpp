#include "support/desktop/desktop.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QImage>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Counts pure blue: the calculated times of the model graph, and no part of a window's furniture.
int BluePixels(const QImage& screen)
{
    int count = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            count += screen.pixel(x, y) == qRgb(0, 0, 255);
    return count;
}

} // namespace

TEST(Pelmor, StartsAtOnceOnTomvarsResultsAndQuitsOnQ)
{
    std::filesystem::copy(SourceFolder() / "data/tomography", TestHome());
    ASSERT_EQ(RunProgram({BuiltProgram("tomvar")}, TestHome()).exitCode, 0);

    Desktop desktop;
    KeptProcess& pelmor = desktop.Start({"env", "-C", TestHome(), BuiltProgram("pelmor")}, {{"PELMOR_GO", "1"}});
    desktop.Activate("Ventalis Orrin v2.0");
    const auto showsCells = [&] { return desktop.Screen().pixelColor(512, 260).saturation() == 255; };
    EXPECT_TRUE(Eventually(showsCells));
    desktop.Screenshot("pelmor_velocities");

    desktop.Keys("End g");
    EXPECT_TRUE(Eventually([&] { return !showsCells() && BluePixels(desktop.Screen()) > 50; }));
    desktop.Screenshot("pelmor_picks");

    // By now the velocity view's reader has found nothing new twice and waits 6 s before it looks again.
    std::this_thread::sleep_for(4s);
    const auto quit = std::chrono::steady_clock::now();
    desktop.Keys("q");
    EXPECT_EQ(pelmor.WaitForExit(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - quit, 1s);
    EXPECT_EQ(pelmor.Output(), "");
}
