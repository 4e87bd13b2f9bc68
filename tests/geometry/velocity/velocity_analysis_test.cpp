#include "geometry/velocity/top_mute_function_dlg.h"
#include "geometry/velocity/velocity_analysis_dlg.h"
#include "geometry/velocity/velocity_function_dlg.h"
#include "geometry/velocity/velocity_plot.h"
#include "model/params/params.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"
#include "support/records/test_records.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <cmath>
#include <gmock/gmock.h>
#include <numbers>

using testing::HasSubstr;

namespace {

constexpr int kChannels = 24;
constexpr int kSamples = 500;
constexpr float kInterval = 0.001f;

// A reflection at 0.1 s under 2000 m/s, in the first element of a pool; the analysis takes the second.
struct Analysis {
    Analysis()
    {
        EXPECT_TRUE(pool.CreateElements(3, kSamples, kChannels));
        const auto shot = MakeTestRecord(kChannels, kSamples, 1'000'000, [](int trace, int sample) {
            const double lag = std::numbers::pi * 40 * (sample * kInterval - std::hypot(0.1, trace * 10.0 / 2000));
            return static_cast<float>(1000 * (1 - 2 * lag * lag) * std::exp(-lag * lag));
        });
        shot->m_fBaseInterval = 10;
        shot->m_VelocityFunction = {{{0.3f, 2400}, {0, 0}}};
        EXPECT_TRUE(shot->CopyTo(pool.At(0)));
        params->m_fStartVelocity = 1500;
        params->m_fEndVelocity = 2500;
        params->m_fVelocityIncrement = 20;
        params->m_fVelocityTimeMin = 0.05f;
        params->m_fVelocityTimeMax = 0.35f;
    }

    std::unique_ptr<CVelocityAnalysisDlg> Open()
    {
        RecordHold shot = pool.Hold(0, InUse::kVelocityAnalysis);
        RecordHold gather = pool.AllocateDataElement(InUse::kVelocityAnalysis);
        return std::make_unique<CVelocityAnalysisDlg>(*params, std::move(shot), std::move(gather),
                                                      [this] { ++stored; });
    }

    DataElementPool pool;
    std::unique_ptr<CParams> params = std::make_unique<CParams>();
    int stored = 0;
};

CSeisData& Gather(DataElementPool& pool)
{
    return pool.At(1);
}

void RightClick(CVelocityPlot& plot, QPoint at, const std::string& action)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, plot.mapToGlobal(at));
    QApplication::sendEvent(&plot, &event);
    ASSERT_NE(plot.ContextMenu(), nullptr);
    for (QAction* item : plot.ContextMenu()->actions())
        if (item->text().toStdString() == action) {
            item->trigger();
            plot.ContextMenu()->close();
            return;
        }
    FAIL() << action << " is not offered";
}

std::vector<std::string> MenuTexts(const CVelocityPlot& plot)
{
    std::vector<std::string> texts;
    for (QAction* item : plot.ContextMenu()->actions())
        texts.push_back(item->text().toStdString());
    plot.ContextMenu()->close();
    return texts;
}

void ChooseFile(DialogDriver& chooser, const std::string& file)
{
    auto* dialog = qobject_cast<QFileDialog*>(&chooser.Window());
    ASSERT_NE(dialog, nullptr);
    const std::filesystem::path path(file);
    dialog->setDirectory(QString::fromStdString(path.parent_path().string()));
    dialog->selectFile(QString::fromStdString(path.filename().string()));
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
        name->setText(QString::fromStdString(file));
    QMetaObject::invokeMethod(dialog, "accept");
}

} // namespace

TEST(VelocityAnalysisDlg, APointAddedOrDraggedToAPixelIsStoredAtItsTimeAndVelocity)
{
    Analysis analysis;
    auto dialog = analysis.Open();
    DialogDriver ui(*dialog);
    CVelocityPlot& plot = dialog->Plot();
    plot.repaint();
    ui.Screenshot("velocity_analysis");
    const CSeisData& gather = Gather(analysis.pool);
    ASSERT_EQ(gather.m_nChannels, 51);
    ASSERT_EQ(plot.Renderer().GetLayout().firstSample, 50) << "the window starts after the record";

    const QPoint target = plot.Renderer().PixelOf(gather, 0.1f, 2000);
    RightClick(plot, target, "&Add");
    plot.repaint();
    EXPECT_NEAR(gather.m_VelocityFunction[0].VelocityTime, 0.1, kInterval);
    EXPECT_NEAR(gather.m_VelocityFunction[0].Velocity, 2000, 20);
    EXPECT_EQ(gather.m_VelocityFunction[1].Velocity, 2400);

    // The point at 0.3 s goes to the same place, and the drag puts it first in time.
    const QPoint from = plot.Renderer().PointPositions()[1];
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, (from + target) / 2);
    QTest::mouseMove(&plot, target + QPoint(0, -8));
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, target + QPoint(0, -8));
    plot.repaint();
    EXPECT_LT(gather.m_VelocityFunction[0].VelocityTime, gather.m_VelocityFunction[1].VelocityTime);
    EXPECT_NEAR(gather.m_VelocityFunction[0].Velocity, 2000, 20);
    EXPECT_NEAR(gather.m_VelocityFunction[1].VelocityTime, 0.1, kInterval);

    RightClick(plot, plot.Renderer().PointPositions()[0], "&Delete");
    plot.repaint();
    EXPECT_EQ(UsedPoints(gather.m_VelocityFunction), 1);
    QContextMenuEvent away(QContextMenuEvent::Mouse, target + QPoint(40, 40), plot.mapToGlobal(target));
    QApplication::sendEvent(&plot, &away);
    EXPECT_THAT(MenuTexts(plot), testing::ElementsAre("&Add", "&Edit")) << "no point to delete there";
}

TEST(VelocityAnalysisDlg, ADragToThePixelOfAPointStoresThatPoint)
{
    Analysis analysis;
    auto dialog = analysis.Open();
    DialogDriver ui(*dialog);
    CVelocityPlot& plot = dialog->Plot();
    plot.repaint();
    const CSeisData& gather = Gather(analysis.pool);
    const QPoint from = plot.Renderer().PointPositions()[0];
    const QPoint target = plot.Renderer().PixelOf(gather, 0.1f, 2000);
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, target);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, target);
    EXPECT_NEAR(gather.m_VelocityFunction[0].VelocityTime, 0.1, kInterval);
    EXPECT_NEAR(gather.m_VelocityFunction[0].Velocity, 2000, 20);
}

TEST(VelocityAnalysisDlg, ApplyGivesTheFunctionsToTheShotAndTheParameters)
{
    Analysis analysis;
    auto dialog = analysis.Open();
    DialogDriver ui(*dialog);
    CSeisData& gather = Gather(analysis.pool);
    gather.m_VelocityFunction = {{{0.1f, 2000}, {0.4f, 2300}, {0, 0}}};
    gather.m_TopMuteFunction = {{{1, 0}, {24, 120}}};
    ui.Type("endVelocity", "2400");
    ui.Type("endTime", "0.3");
    ui.Click("apply");
    EXPECT_EQ(analysis.stored, 1);
    const CParams& p = *analysis.params;
    EXPECT_EQ(p.m_VelocityFunction[1], (VelocityPoint{0.4f, 2300}));
    EXPECT_EQ(p.m_TopMuteFunction[1], (TopMutePoint{24, 120}));
    EXPECT_EQ(p.m_fEndVelocity, 2400);
    EXPECT_FLOAT_EQ(p.m_fVelocityTimeMin, 0.05f);
    EXPECT_FLOAT_EQ(p.m_fVelocityTimeMax, 0.3f);
    const CSeisData& shot = analysis.pool.At(0);
    EXPECT_EQ(shot.m_VelocityFunction, gather.m_VelocityFunction);
    EXPECT_EQ(shot.m_TopMuteFunction[1], (TopMutePoint{24, 120}));
    ASSERT_EQ(shot.m_VelocityTrace.size(), std::size_t{kSamples});
    EXPECT_FLOAT_EQ(shot.m_VelocityTrace[200], 2100) << "a third of the way from 0.1 s to 0.4 s";
    EXPECT_EQ(gather.m_nChannels, 46) << "the gather is made again for the new range";

    ASSERT_TRUE(ui.Ok());
    EXPECT_EQ(analysis.stored, 2);
    EXPECT_EQ(shot.GetInUseFlags() & InUse::kVelocityAnalysis, 0u);
    EXPECT_EQ(gather.GetInUseFlags(), 0u);
}

TEST(VelocityAnalysisDlg, RefusesAnEndBelowTheStartAndCancelStoresNothing)
{
    Analysis analysis;
    auto dialog = analysis.Open();
    DialogDriver ui(*dialog);
    ui.Type("endVelocity", "1500.5");
    EXPECT_EQ(ui.Refusal(), "End Velocity should be at least 1 m/s more than Start Velocity");
    ui.Type("endVelocity", "1501");
    ui.Type("startTime", "0.3");
    ui.Type("endTime", "0.3");
    EXPECT_EQ(ui.Refusal(), "End time should be greater than Start Time");
    EXPECT_EQ(ui.Focused(), "endTime");
    Gather(analysis.pool).m_VelocityFunction[0] = {0.2f, 1900};
    ui.Cancel();
    EXPECT_EQ(analysis.stored, 0);
    EXPECT_EQ(analysis.params->m_fEndVelocity, 2500);
    EXPECT_EQ(analysis.pool.At(0).m_VelocityFunction[0], (VelocityPoint{0.3f, 2400}));
    EXPECT_EQ(analysis.pool.At(0).GetInUseFlags() & InUse::kVelocityAnalysis, 0u);
}

TEST(VelocityAnalysisDlg, TooManyTrialVelocitiesWidenTheStep)
{
    Analysis analysis;
    analysis.params->m_fEndVelocity = 3000;
    analysis.params->m_fVelocityIncrement = 10;
    auto dialog = analysis.Open();
    DialogDriver ui(*dialog);
    EXPECT_THAT(ui.TakeMessages(), testing::ElementsAre(HasSubstr("Velocity increment has been set to fit")));
    EXPECT_EQ(ui.Text("velocityIncrement"), "15.00");
    EXPECT_EQ(analysis.params->m_fVelocityIncrement, 15);
    EXPECT_EQ(Gather(analysis.pool).m_nChannels, 101);
}

TEST(VelocityAnalysisDlg, AStoredWindowThatMissesTheRecordShowsAllOfIt)
{
    Analysis analysis;
    analysis.params->m_fVelocityTimeMin = 2;
    analysis.params->m_fVelocityTimeMax = 3;
    auto dialog = analysis.Open();
    DialogDriver ui(*dialog);
    EXPECT_EQ(ui.Text("startTime"), "0");
    EXPECT_EQ(ui.Text("endTime"), "0.5");
    dialog->Plot().repaint();
    EXPECT_EQ(dialog->Plot().Renderer().GetLayout().windowSamples, kSamples);
}

TEST(VelocityFunctionDlg, ShowsThePointsInUseAndExportsWhatItImports)
{
    VelocityFunction function{{{0.1f, 1500}, {0.2f, 1800}, {0.35f, 2100}, {0.5f, 2500}, {0.6f, -1}, {0.7f, 3000}}};
    CVelocityFunctionDlg dialog(function);
    DialogDriver ui(dialog);
    ui.Screenshot("velocity_function");
    EXPECT_EQ(ui.Text("velocity4"), "2500");
    EXPECT_EQ(ui.Text("time6"), "0") << "rows after the end are 0";

    const std::string file = (TestHome() / "picked.vfn").string();
    ui.OnDialog([&](DialogDriver& save) { ChooseFile(save, file); });
    ui.Click("export");
    EXPECT_THAT(ui.Caption(), HasSubstr("picked.vfn"));

    ui.Type("velocity1", "9999");
    ui.OnDialog([&](DialogDriver& open) { ChooseFile(open, file); });
    ui.Click("import");
    EXPECT_EQ(ui.Text("velocity1"), "1500");
    ui.Type("time2", "0.25");
    ASSERT_TRUE(ui.Ok());
    EXPECT_EQ(function[1], (VelocityPoint{0.25f, 1800}));
    EXPECT_EQ(function[4], (VelocityPoint{0, 0}));
}

TEST(TopMuteFunctionDlg, CancelChangesNothingAndOkTakesTheRowsTaperAndStretch)
{
    TopMuteFunction mute{{{1, 0}, {24, 120}}};
    int taper = 5;
    int stretch = 0;
    {
        CTopMuteFunctionDlg dialog(mute, taper, stretch);
        DialogDriver ui(dialog);
        ui.Screenshot("top_mute_function");
        ui.Type("time2", "300");
        ui.Type("taper", "8");
        ui.Cancel();
    }
    EXPECT_EQ(mute[1].TimeMs, 120);
    EXPECT_EQ(taper, 5);

    CTopMuteFunctionDlg dialog(mute, taper, stretch);
    DialogDriver ui(dialog);
    ui.Type("time2", "20001");
    EXPECT_THAT(ui.Refusal(), HasSubstr("20000"));
    ui.Type("time2", "300");
    ui.Type("taper", "8");
    ui.Type("stretchMute", "60");
    ASSERT_TRUE(ui.Ok());
    EXPECT_EQ(mute[1], (TopMutePoint{24, 300}));
    EXPECT_EQ(taper, 8);
    EXPECT_EQ(stretch, 60);
}
