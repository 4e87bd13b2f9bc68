#pragma once

#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/params/params.h"
#include "model/params/side_logs.h"
#include "model/record/data_element_pool.h"
#include "network/slave_driver.h"
#include "platform/drives.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"
#include "support/network/fake_cards.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"
#include "survey/survey_files.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Boards that do as they are told, and remember what that was.
class RecordingBoards : public BoardCommands {
public:
    bool Arm(bool arm, bool& boardBusy) override
    {
        boardBusy = false;
        return Sent(arm ? "Arm" : "Disarm");
    }
    bool ManualTrigger() override { return Sent("ManualTrigger"); }
    bool ClearAcqMemory() override { return Sent("ClearAcqMemory"); }
    bool SetKillChannels() override { return Sent("SetKillChannels"); }
    bool SetCalibrationMode() override { return Sent("SetCalibrationMode"); }
    bool SetAcqs() override { return Sent("SetAcqs"); }
    bool SetActiveChanls() override { return Sent("SetActiveChanls"); }
    bool SetFreezeChanls() override { return Sent("SetFreezeChanls"); }
    bool SetPreampGains() override { return Sent("SetPreampGains"); }
    bool SetNoiseSuppression() override { return Sent("SetNoiseSuppression"); }
    bool SetTriggerHoldoff() override { return Sent("SetTriggerHoldoff"); }
    bool SetTriggerSensitivity() override { return Sent("SetTriggerSensitivity"); }
    bool SetMasterTrigger() override { return Sent("SetMasterTrigger"); }
    bool SetAutoArm() override { return Sent("SetAutoArm"); }
    bool IsAcquiring() const override { return acquiring; }
    bool IsReady() const override { return true; }
    bool IsNoiseMonitorSettled(bool) const override { return true; }

    std::vector<std::string> Take() { return std::exchange(m_sent, {}); }

    bool acquiring = false;

private:
    bool Sent(const char* command)
    {
        m_sent.emplace_back(command);
        return true;
    }

    std::vector<std::string> m_sent;
};

// An open survey of one line of `channels` channels, on boards that record what they are sent.
struct Survey {
    explicit Survey(int channels = 24)
    {
        config.m_nNumQuarvelLines = 1;
        config.m_nNumChannels = channels;
        CParams& p = params.Live();
        p.m_nChannels = channels;
        EXPECT_TRUE(pool.CreateElements(4, 512, channels));
        p.m_iCurDataNdx = -1;
        frame.SetServices(&services);
        frame.SetSurvey(&doc);
        std::filesystem::create_directories(ResolvePath(SurveyFolder()));
        if (!doc.Log().Open(SurveyLogPath("Test", 1), SurveyLog::Mode::Overwrite))
            ADD_FAILURE() << "The survey log " << SurveyLogPath("Test", 1) << " did not open";
    }
    ~Survey() { frame.SetServices(nullptr); }

    CParams& Params() { return params.Live(); }

    CInitInfo config;
    LiveParams params;
    SideLogs sideLogs;
    DataElementPool pool;
    FakeCards cards;
    CSlaveDriver driver{config, cards};
    RunState run;
    RecordingBoards boards;
    Services services{config, params, sideLogs, pool, driver, run, &boards, nullptr};
    CMainFrame frame{config, run};
    CLogDoc doc{services, frame};
};

// The message boxes that come within a moment, once the first has come.
inline std::vector<std::string> MessagesSoon(ModalWindows& windows)
{
    std::vector<std::string> messages;
    Eventually(
        [&] {
            std::ranges::move(windows.TakeMessages(), std::back_inserter(messages));
            return !messages.empty();
        },
        std::chrono::seconds(2));
    return messages;
}
