#include "geometry/spread/drawing/spread_pictures.h"
#include "geometry/spread/geometry_tool_bar.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "support/harness/tools.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

// Boards that report a battery voltage each, and nothing else.
class Batteries : public SpreadStatus {
public:
    StatusLevel BoardLevel(int, int) const override { return StatusLevel::Ok; }
    std::optional<float> BatteryVolts(int line, int board) const override
    {
        const auto found = volts.find({line, board});
        return found == volts.end() ? 12.0f : found->second;
    }
    bool CommunicationFailed() const override { return false; }
    bool AnyFinding() const override { return false; }

    std::map<std::pair<int, int>, float> volts;
};

// A survey of one line of units of three boards, 8 channels each, 5 m apart from 0, shot at -10.
class Survey : public SpreadDocument {
public:
    explicit Survey(int units)
    {
        config.m_nNumQuarvelLines = 1;
        CBrenloSegment& line = config.m_Lines[0];
        line.m_nNumBrenlos = units;
        line.m_nNumQuarvels = line.m_nNumSlaves = units * 3;
        line.m_nNumChannels = config.m_nNumChannels = units * 24;
        config.m_nNumSlaves = config.m_nNumQuarvels = units * 3;
        for (int u = 0; u < units; ++u) {
            CBrenlo& unit = line.m_Units[static_cast<std::size_t>(u)];
            unit.m_nFirstBoard = u * 3;
            unit.m_nNumBoards = unit.m_nNumSlaves = 3;
            unit.m_nNumChannels = 24;
            unit.m_nFirstChannel = u * 24;
        }
        params.m_nChannels = units * 24;
        for (int c = 0; c < units * 24; ++c) {
            params.m_iPhoneLocation[static_cast<std::size_t>(c)] = c * 500;
            params.m_iChanlMode[static_cast<std::size_t>(c)] = ChannelMode::Data;
        }
        params.m_fShotLocation = -10;
    }

    CParams* Params() override { return &params; }
    const CInitInfo* Config() override { return &config; }
    const SpreadStatus* Status() override { return &status; }
    SpreadRecord CurrentRecord() override { return {}; }
    bool IsArmed() override { return true; }
    bool WaitWhileAcquisitionBusy(const std::string&) override { return true; }
    bool SetShotLocation(float location) override
    {
        params.m_fShotLocation = location;
        return true;
    }
    bool SetNoiseSuppressionOffset(float percent) override
    {
        offsets.push_back(percent);
        return true;
    }
    void SaveParameterFiles() override {}
    void RunCommand(CommandId id) override { commands.push_back(id); }
    CommandState StateOf(CommandId) override { return {true, false}; }

    CParams params;
    CInitInfo config;
    Batteries status;
    std::vector<float> offsets;
    std::vector<CommandId> commands;
};

// The frame that the bar docks in, at the size the observer's screen has.
struct Frame {
    explicit Frame(SpreadDocument& document) : bar(new CGeometryToolBarDlg(document, &window))
    {
        window.resize(1024, 768);
        window.setCentralWidget(new QWidget);
        window.addDockWidget(Qt::BottomDockWidgetArea, bar);
        bar->Display().SetSystemReady(true);
        window.show();
        Settle();
    }

    void Settle()
    {
        for (int pass = 0; pass < 5; ++pass)
            QApplication::processEvents();
    }

    QImage Picture()
    {
        Settle();
        return PictureAsItIs();
    }

    // The picture without running the event loop, so that the display's own timer cannot tick in between.
    QImage PictureAsItIs() { return bar->Display().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void Screenshot(const std::string& name)
    {
        Settle();
        const std::filesystem::path folder = BuildFolder() / "screenshots";
        create_directories(folder);
        EXPECT_TRUE(window.grab().save(QString::fromStdString(folder / (name + ".png"))));
    }

    QMainWindow window;
    CGeometryToolBarDlg* bar;
};

// The middles of the runs of a colour along one row of a picture.
std::vector<double> RunCentres(const QImage& picture, int y, QRgb colour)
{
    std::vector<double> centres;
    int start = -1;
    for (int x = 0; x <= picture.width(); ++x) {
        const bool in = x < picture.width() && picture.pixel(x, y) == colour;
        if (in && start < 0)
            start = x;
        if (!in && start >= 0) {
            centres.push_back((start + x - 1) / 2.0);
            start = -1;
        }
    }
    return centres;
}

// The fill colour of a data channel's symbol, as the pictures draw it.
QRgb DataColour()
{
    return SpreadPictures::Channel(ChannelMode::Data, false).pixel(3, 2);
}

void ExpectEvenlySpaced(const std::vector<double>& centres, const char* what)
{
    ASSERT_GE(centres.size(), 3u) << what;
    const double step = (centres.back() - centres.front()) / static_cast<double>(centres.size() - 1);
    for (std::size_t i = 0; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i], centres.front() + step * static_cast<double>(i), 1.0) << what << " symbol " << i;
}

} // namespace

TEST(SpreadDisplay, DrawsTheChannelsInProportionToTheirPositionsWholeAndZoomed)
{
    Survey survey(2);
    Frame frame(survey);
    frame.Screenshot("geometry_tool_bar");
    CGeometryStatic& display = frame.bar->Display();
    const int row = display.Renderer().Layout().symbolTop + 2;

    const std::vector<double> whole = RunCentres(frame.Picture(), row, DataColour());
    EXPECT_EQ(whole.size(), 48u);
    ExpectEvenlySpaced(whole, "x1");
    // The shot at -10 lies two intervals before the first channel.
    const SpreadRenderer& renderer = display.Renderer();
    const double interval = (whole.back() - whole.front()) / 47;
    EXPECT_NEAR(renderer.ShotRect(-10).center().x(), whole.front() - 2 * interval, 1.5);

    frame.bar->ApplyZoomCommand(CommandId::Zoom4);
    EXPECT_EQ(frame.bar->findChild<QComboBox*>("zoom")->currentIndex(), 3);
    EXPECT_EQ(frame.bar->ScrollBar().pageStep(), 25);
    frame.bar->ScrollBar().setValue(50);
    const QImage zoomed = frame.Picture();
    frame.Screenshot("geometry_tool_bar_zoomed");
    const std::vector<double> part = RunCentres(zoomed, row, DataColour());
    ASSERT_GE(part.size(), 10u);
    EXPECT_LT(part.size(), 20u);
    ExpectEvenlySpaced(part, "x4 at 50");
    EXPECT_NEAR((part.back() - part.front()) / static_cast<double>(part.size() - 1), interval * 4, 1.0);
}

TEST(SpreadDisplay, LowAndFairBatteriesBlinkAndAGoodOneStays)
{
    Survey survey(3);
    survey.status.volts = {{{0, 0}, 9.0f}, {{0, 3}, 10.0f}, {{0, 6}, 12.0f}};
    Frame frame(survey);
    CGeometryStatic& display = frame.bar->Display();
    const int row = display.Renderer().Layout().batteryTop + 16;
    const auto bolt = [](BatteryLook look) { return SpreadPictures::Battery(look).pixel(16, 15); };
    std::map<QRgb, int> seen;
    for (int tick = 0; tick < 8; ++tick) {
        display.Tick();
        for (const BatteryLook look : {BatteryLook::Low, BatteryLook::Fair, BatteryLook::Good})
            seen[bolt(look)] += RunCentres(frame.Picture(), row, bolt(look)).empty() ? 0 : 1;
    }
    EXPECT_GT(seen[bolt(BatteryLook::Low)], 0);
    EXPECT_LT(seen[bolt(BatteryLook::Low)], 8);
    EXPECT_GT(seen[bolt(BatteryLook::Fair)], 0);
    EXPECT_LT(seen[bolt(BatteryLook::Fair)], 8);
    EXPECT_EQ(seen[bolt(BatteryLook::Good)], 8);
}

// A still spread is only watched at the slow rate; a reading that starts a blink, a redraw or a press brings the fast
// ticks back, and the blink is drawn at once.
TEST(SpreadDisplay, AStillSpreadTicksSlowlyUntilSomethingMoves)
{
    Survey survey(3);
    Frame frame(survey);
    CGeometryStatic& display = frame.bar->Display();
    frame.Picture();
    ASSERT_TRUE(display.IsTimerRunning());
    for (int tick = 0; tick < 8; ++tick)
        display.Tick();
    EXPECT_EQ(display.TimerPeriodMs(), CGeometryStatic::kStillPeriodMs);

    const int row = display.Renderer().Layout().batteryTop + 16;
    const QRgb low = SpreadPictures::Battery(BatteryLook::Low).pixel(16, 15);
    const QRgb empty = SpreadPictures::Battery(BatteryLook::Empty).pixel(16, 15);
    // The animation takes one tick in four, and the display's own timer may have ticked before the test did: four
    // ticks meet the one that looks at the batteries, whichever it is.
    survey.status.volts = {{{0, 3}, 9.0f}};
    for (int tick = 0; tick < 4; ++tick)
        display.Tick();
    EXPECT_EQ(display.TimerPeriodMs(), CGeometryStatic::kTimerPeriodMs);
    const QImage first = frame.PictureAsItIs();
    EXPECT_FALSE(RunCentres(first, row, low).empty() && RunCentres(first, row, empty).empty());

    survey.status.volts.clear();
    for (int tick = 0; tick < 8; ++tick)
        display.Tick();
    EXPECT_EQ(display.TimerPeriodMs(), CGeometryStatic::kStillPeriodMs);
    display.Redraw();
    EXPECT_EQ(display.TimerPeriodMs(), CGeometryStatic::kTimerPeriodMs);
    EXPECT_TRUE(display.IsTimerRunning());
}

TEST(SpreadDisplay, ARightClickStoresWhatItsMenuActsOn)
{
    Survey survey(2);
    Frame frame(survey);
    CGeometryStatic& display = frame.bar->Display();
    frame.Picture();
    const SpreadRenderer& renderer = display.Renderer();
    EXPECT_EQ(display.MenuAt(renderer.ChannelRect(30).center()), SpreadMenu::Channel);
    EXPECT_EQ(display.Context().channel, 30);
    std::optional<QPoint> unitPoint;
    for (int x = 0; x < display.width() && !unitPoint; ++x)
        if (const auto unit = renderer.HitUnit(QPoint(x, renderer.Layout().unitTop + 20)); unit && unit->unit == 1)
            unitPoint = QPoint(x, renderer.Layout().unitTop + 20);
    ASSERT_TRUE(unitPoint);
    EXPECT_EQ(display.MenuAt(*unitPoint), SpreadMenu::Unit);
    EXPECT_EQ(display.Context().line, 0);
    EXPECT_EQ(display.Context().unit, 1);
    EXPECT_EQ(display.MenuAt(renderer.ShotRect(-10).center()), SpreadMenu::Shot);
    display.Context().selected[3] = true;
    display.Context().UpdateAnySelected();
    EXPECT_EQ(display.MenuAt(renderer.ShotRect(-10).center()), SpreadMenu::Selection);
}

namespace {

// The first marker of the curve that lies inside the drawing area.
std::optional<ThresholdPoint> VisibleMarker(const CGeometryStatic& display)
{
    for (const ThresholdPoint& point : display.Renderer().CurvePoints())
        if (display.Renderer().DrawingArea().contains(point.marker) && point.marker.x() > 200)
            return point;
    return std::nullopt;
}

void Drag(CGeometryStatic& display, QPoint from, QPoint to)
{
    QTest::mousePress(&display, Qt::LeftButton, {}, from);
    QTest::mouseMove(&display, (from + to) / 2);
    QTest::mouseMove(&display, to);
    QTest::mouseRelease(&display, Qt::LeftButton, {}, to);
}

} // namespace

// The curve dragged up by 30 pixels raises the threshold by as much as 30 pixels stand for on the axis.
TEST(SpreadDisplay, ADraggedThresholdCurveMovesTheUserOffsetByWhatTheAxisShows)
{
    Survey survey(2);
    CNoiseSuppressionFilter& filter = survey.params.m_NoiseSuppressionFilter;
    filter.m_lfThresholdFunctionCoefA = 500;
    filter.m_lfThresholdFunctionCoefB = -1.2;
    filter.m_bPlotOnce = true;
    Frame frame(survey);
    CGeometryStatic& display = frame.bar->Display();
    frame.Picture();
    frame.Screenshot("geometry_tool_bar_threshold");
    const ThresholdScale scale = display.Renderer().Threshold();
    ASSERT_GT(scale.height, 100);
    const std::optional<ThresholdPoint> marker = VisibleMarker(display);
    ASSERT_TRUE(marker);
    const QPoint grip = marker->marker + QPoint(0, 2);
    Drag(display, grip, grip - QPoint(0, 30));
    ASSERT_EQ(survey.offsets.size(), 1u);
    const double pixels = std::log10(1 + survey.offsets[0] / 100.0) * scale.height / (scale.max - scale.min);
    EXPECT_NEAR(pixels, 30, 1);
}

// A fit that failed leaves no usable curve: no labels, and a drag changes nothing.
TEST(SpreadDisplay, WithoutAUsableThresholdTheGraphHasNoLabelsAndADragSendsNothing)
{
    Survey survey(2);
    CNoiseSuppressionFilter& filter = survey.params.m_NoiseSuppressionFilter;
    filter.m_lfThresholdFunctionCoefA = 0;
    filter.m_bPlotOnce = true;
    Frame frame(survey);
    CGeometryStatic& display = frame.bar->Display();
    frame.Picture();
    EXPECT_FALSE(ComputeDecades(display.Renderer().Threshold(), 12));
    const std::optional<ThresholdPoint> marker = VisibleMarker(display);
    ASSERT_TRUE(marker);
    Drag(display, marker->marker + QPoint(0, 2), marker->marker + QPoint(0, -28));
    EXPECT_TRUE(survey.offsets.empty());

    // Neither does a spread without data channels.
    for (int c = 0; c < 48; ++c)
        survey.params.m_iChanlMode[static_cast<std::size_t>(c)] = ChannelMode::Inactive;
    filter.m_lfThresholdFunctionCoefA = 500;
    display.Redraw();
    frame.Picture();
    EXPECT_TRUE(display.Renderer().CurvePoints().empty());
    EXPECT_FALSE(ComputeDecades(display.Renderer().Threshold(), 12));
}

// A graph taller than the frame is drawn as high as the frame allows, and the bar is not asked again and again.
TEST(SpreadDisplay, AGraphTallerThanTheFrameIsDrawnAsHighAsItAllows)
{
    Survey survey(2);
    CNoiseSuppressionFilter& filter = survey.params.m_NoiseSuppressionFilter;
    filter.m_bPlotOnce = true;
    filter.m_iGraphYScaleInPixel = INT_MAX;
    Frame frame(survey);
    CGeometryStatic& display = frame.bar->Display();
    frame.Picture();
    const int height = display.height();
    EXPECT_LE(frame.bar->height(), frame.window.height() * 3 / 5 + 60);
    EXPECT_GT(display.Renderer().Threshold().height, 1);
    for (int tick = 0; tick < 8; ++tick)
        display.Tick();
    frame.Picture();
    EXPECT_EQ(display.height(), height);
    EXPECT_EQ(filter.m_iGraphYScaleInPixel, INT_MAX);
}

TEST(SpreadDisplay, ARubberBandSelectsTheChannelsItTouchesAndAPlainClickClearsThem)
{
    Survey survey(2);
    Frame frame(survey);
    CGeometryStatic& display = frame.bar->Display();
    frame.Picture();
    const SpreadRenderer& renderer = display.Renderer();
    const QPoint from(renderer.ChannelRect(8).left() - 2, renderer.ChannelRect(8).top() - 3);
    const QPoint to(renderer.ChannelRect(15).right() + 2, renderer.ChannelRect(15).bottom() + 3);
    Drag(display, from, to);
    std::vector<int> selected;
    for (int c = 0; c < 48; ++c)
        if (display.Context().selected[static_cast<std::size_t>(c)])
            selected.push_back(c);
    EXPECT_EQ(selected, (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_TRUE(display.Context().anySelected);
    QTest::mouseClick(&display, Qt::LeftButton, {}, renderer.ChannelRect(30).center());
    EXPECT_FALSE(display.Context().anySelected);
}

// Positions picked on a spread of 245 m over 1024 pixels are whole metres, the nearest one.
TEST(SpreadDisplay, AShotDroppedOnAColumnTakesItsNearestWholePosition)
{
    Survey survey(2);
    Frame frame(survey);
    CGeometryStatic& display = frame.bar->Display();
    frame.Picture();
    const SpreadRenderer& renderer = display.Renderer();
    const QPoint grip = renderer.ShotRect(-10).center();
    const int column = renderer.View().PositionToX(62.3);
    ASSERT_NEAR(renderer.View().XToPosition(column, 0), 62.3, 0.3);
    Drag(display, grip, QPoint(column, grip.y()));
    EXPECT_EQ(survey.params.m_fShotLocation, 62.0f);
}
