#include "app/shot_services.h"

#include "devices/serial_devices.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/params/side_logs.h"
#include "model/record/seis_data.h"
#include "support/frame/fake_frame.h"

#include <gtest/gtest.h>

namespace {

// The noise blocks that the acquisition hands to the shot's peripherals reach the survey's self trigger, which fires
// the boards.
TEST(ControllerPeripherals, FeedTheNoiseToTheSelfTrigger)
{
    FakeFrame frame;
    CInitInfo config;
    LiveParams live;
    SideLogs logs;
    SerialDevices devices{config, live, logs};
    ControllerPeripherals peripherals(devices, nullptr);
    CParams params;
    params.m_triggerMode = TriggerMode::BasicSelf;
    params.m_fBasicSelfTriggerThresholdInMilliVolt = 100 * GainScaleOf(params.GetChannelGainDb(0));
    int fired = 0;
    const auto fire = [&] { return ++fired > 0; };

    std::vector<float> block(2 * kSelfTriggerBlockSamples, 1.0f);
    EXPECT_FALSE(peripherals.CheckSelfTrigger(block, params, true, fire));
    block[kSelfTriggerBlockSamples + 5] = 100;
    EXPECT_FALSE(peripherals.CheckSelfTrigger(block, params, false, fire)) << "not while disarmed";
    EXPECT_TRUE(peripherals.CheckSelfTrigger(block, params, true, fire));
    EXPECT_EQ(fired, 1);
}

} // namespace
