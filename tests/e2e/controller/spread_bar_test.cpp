#include "geometry/spread/drawing/spread_pictures.h"
#include "support/controller/controller_session.h"

#include <QImage>
#include <gmock/gmock.h>
#include <map>
#include <thread>

using namespace std::chrono_literals;

namespace {

// How many of the screen's pixels have each colour, over pictures taken 100 ms apart for as long as a blink takes
// twice.
std::map<QRgb, std::vector<int>> CountOverTime(Desktop& desktop, const std::vector<QRgb>& colours)
{
    std::map<QRgb, std::vector<int>> counts;
    for (int picture = 0; picture < 8; ++picture) {
        const QImage screen = desktop.Screen().convertToFormat(QImage::Format_RGB32);
        std::map<QRgb, int> found;
        for (int y = 0; y < screen.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            for (int x = 0; x < screen.width(); ++x)
                ++found[line[x] | 0xff000000u];
        }
        for (const QRgb colour : colours)
            counts[colour].push_back(found[colour | 0xff000000u]);
        std::this_thread::sleep_for(100ms);
    }
    return counts;
}

bool Blinks(const std::vector<int>& counts)
{
    return std::ranges::any_of(counts, [](int n) { return n > 0; }) &&
           std::ranges::any_of(counts, [](int n) { return n == 0; });
}

bool Stays(const std::vector<int>& counts)
{
    return std::ranges::all_of(counts, [](int n) { return n > 0; });
}

QRgb Bolt(BatteryLook look)
{
    return SpreadPictures::Battery(look).pixel(16, 15);
}

QRgb Box(UnitLook look)
{
    return SpreadPictures::Unit(look).pixel(24, 30);
}

} // namespace

// Three units of one board each, healthy, then with a low, a fair and a good battery. A low battery is an error, for
// which the status dialog opens over the units; the batteries stay in sight below it.
TEST(SpreadBar, ShowsTheUnitsAndTheirBatteriesAsTheBoardsReportThem)
{
    SimulatedNetwork network("--boards 3 --unit 1 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();
    desktop.Screenshot("spread_bar");
    const auto healthy = CountOverTime(desktop, {Box(UnitLook::Error), Box(UnitLook::Warning), Box(UnitLook::Normal)});
    EXPECT_THAT(healthy.at(Box(UnitLook::Error)), testing::Each(0));
    EXPECT_THAT(healthy.at(Box(UnitLook::Warning)), testing::Each(0));
    EXPECT_TRUE(Stays(healthy.at(Box(UnitLook::Normal))));

    network.Command("set 1 1 battery 9.0");
    network.Command("set 1 2 battery 10.0");
    network.Command("set 1 3 battery 12.0");
    // The status polling asks every three seconds, and every nine while the boards are armed; a loaded machine may
    // take longer, so the test waits until the report has been drawn.
    std::map<QRgb, std::vector<int>> batteries;
    Eventually([&] {
        batteries = CountOverTime(desktop, {Bolt(BatteryLook::Low), Bolt(BatteryLook::Fair), Bolt(BatteryLook::Good)});
        return Blinks(batteries.at(Bolt(BatteryLook::Low))) && Blinks(batteries.at(Bolt(BatteryLook::Fair))) &&
               Stays(batteries.at(Bolt(BatteryLook::Good)));
    });
    desktop.Screenshot("spread_bar_batteries");
    EXPECT_TRUE(Blinks(batteries.at(Bolt(BatteryLook::Low)))) << testing::PrintToString(batteries);
    EXPECT_TRUE(Blinks(batteries.at(Bolt(BatteryLook::Fair)))) << testing::PrintToString(batteries);
    EXPECT_TRUE(Stays(batteries.at(Bolt(BatteryLook::Good)))) << testing::PrintToString(batteries);
    controller.Close(running);
}
