#include "model/params/params_file.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"
#include "survey_fixture.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// Boards whose last shot went into a given element.
class ShotBoards : public RecordingBoards {
public:
    int LastShotElement() const override { return last; }
    int last = -1;
};

struct VelocitySurvey : Survey {
    VelocitySurvey()
    {
        services.boards = &shotBoards;
        const auto shot = MakeTestRecord(24, 512);
        EXPECT_TRUE(shot->CopyTo(pool.At(2)));
    }
    void Run() { frame.Commands().Find(CommandId::VelocityAnalysis)->run(doc); }

    ShotBoards shotBoards;
};

} // namespace

TEST(VelocityAnalysis, IsRefusedWithoutALastShot)
{
    VelocitySurvey survey;
    ModalWindows windows;
    survey.Run();
    EXPECT_THAT(MessagesSoon(windows), ElementsAre("No data to perform Velocity Analysis"));

    survey.shotBoards.last = 1; // cleared since
    survey.Run();
    EXPECT_THAT(MessagesSoon(windows), ElementsAre("No data to perform Velocity Analysis"));

    survey.shotBoards.last = 2;
    const RecordHold nextShot = survey.pool.Hold(2, InUse::kNewShot); // being assembled into
    survey.Run();
    EXPECT_THAT(MessagesSoon(windows), ElementsAre("No data to perform Velocity Analysis"));
    EXPECT_EQ(survey.pool.At(2).GetInUseFlags(), InUse::kNewShot);
}

TEST(VelocityAnalysis, WithoutAFreeElementItDoesNotOpenAndLetsTheShotGo)
{
    VelocitySurvey survey;
    survey.shotBoards.last = 2;
    std::vector<RecordHold> taken;
    for (int element : {0, 1, 3})
        taken.push_back(survey.pool.Hold(element, InUse::kNewShot));
    ModalWindows windows;
    survey.Run();
    EXPECT_EQ(survey.pool.At(2).GetInUseFlags(), 0u);
}

TEST(VelocityAnalysis, OkPutsTheFunctionTheWindowAndTheVelocitiesInTheParameterFile)
{
    VelocitySurvey survey;
    survey.shotBoards.last = 2;
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        EXPECT_EQ(ui.Caption(), "Velocity Analysis");
        ui.Type("startVelocity", "1600");
        ui.Type("endTime", "0.1");
        ui.OnDialog([](DialogDriver& table) {
            table.Type("time1", "0.05");
            table.Type("velocity1", "1900");
            EXPECT_TRUE(table.Ok());
        });
        ui.Click("editVelocityTable");
        EXPECT_TRUE(ui.Ok());
    });
    survey.Run();

    auto stored = std::make_unique<CParams>();
    ASSERT_EQ(LoadParameterFile(*stored, ResolvePath(DefaultParameterPath()), survey.config, false),
              ParamsLoadResult::Loaded);
    EXPECT_EQ(stored->m_VelocityFunction[0], (VelocityPoint{0.05f, 1900}));
    EXPECT_EQ(stored->m_fStartVelocity, 1600);
    EXPECT_FLOAT_EQ(stored->m_fVelocityTimeMax, 0.1f);
    EXPECT_EQ(survey.pool.At(2).m_VelocityFunction[0], (VelocityPoint{0.05f, 1900}));
    for (int element = 0; element < survey.pool.Size(); ++element)
        EXPECT_EQ(survey.pool.At(element).GetInUseFlags(), 0u) << element;
}
