#include "survey_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <set>

namespace {

struct TileCase {
    CommandId command;
    int windows;
    int bands; // rows when tiled side by side, columns when one above the other
};

class Tiling : public testing::TestWithParam<TileCase> {};

// The shown windows fill the area without overlapping, in as many bands as the square root of their number.
TEST_P(Tiling, FillsTheAreaInBands)
{
    const TileCase tile = GetParam();
    Survey survey;
    survey.frame.resize(1024, 768);
    survey.frame.show();
    QMdiArea& area = survey.frame.Area();
    for (QMdiSubWindow* window : area.subWindowList())
        window->hide();
    std::vector<QMdiSubWindow*> windows;
    for (int i = 0; i < tile.windows; ++i) {
        windows.push_back(area.addSubWindow(new QWidget));
        windows.back()->show();
    }
    survey.frame.RunCommand(tile.command);

    const QRect space = area.viewport()->rect();
    std::int64_t covered = 0;
    std::set<int> bandStarts;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const QRect place = windows[i]->geometry();
        EXPECT_TRUE(space.contains(place)) << i;
        covered += std::int64_t{place.width()} * place.height();
        for (std::size_t j = i + 1; j < windows.size(); ++j)
            EXPECT_FALSE(place.intersects(windows[j]->geometry())) << i << " and " << j;
        bandStarts.insert(tile.command == CommandId::TileVertically ? place.y() : place.x());
    }
    EXPECT_EQ(covered, std::int64_t{space.width()} * space.height());
    EXPECT_EQ(static_cast<int>(bandStarts.size()), tile.bands);
}

// On an area that the geometry tool bar leaves low, every tile keeps room for a plot: the windows take more bands, and
// those that find no tile of their own lie over the others' tiles, never over the first window's.
TEST(TilingALowArea, LeavesEveryWindowRoomForItsPlot)
{
    for (const CommandId command : {CommandId::TileHorizontally, CommandId::TileVertically}) {
        SCOPED_TRACE(static_cast<int>(command));
        Survey survey;
        survey.frame.resize(1024, 420);
        survey.frame.show();
        QMdiArea& area = survey.frame.Area();
        for (QMdiSubWindow* window : area.subWindowList())
            window->hide();
        std::vector<QMdiSubWindow*> windows;
        for (int i = 0; i < 11; ++i) {
            windows.push_back(area.addSubWindow(new QWidget));
            windows.back()->show();
        }
        survey.frame.RunCommand(command);
        const QRect space = area.viewport()->rect();
        ASSERT_LT(space.height(), 11 * 150 / 3);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const QRect place = windows[i]->geometry();
            EXPECT_TRUE(space.contains(place)) << i;
            EXPECT_GE(place.height(), 150) << i;
            EXPECT_GE(place.width(), 200) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Tiling,
                         testing::Values(TileCase{CommandId::TileVertically, 3, 1},
                                         TileCase{CommandId::TileVertically, 5, 2},
                                         TileCase{CommandId::TileVertically, 8, 2},
                                         TileCase{CommandId::TileHorizontally, 8, 2},
                                         TileCase{CommandId::TileHorizontally, 9, 3}));

} // namespace
