#pragma once

// The serial devices as the controller holds them, over an empty configuration and parameter set, with a frame that
// keeps what they tell the operator.

#include "devices/serial_devices.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/params/side_logs.h"
#include "support/frame/fake_frame.h"

struct DeviceStation {
    FakeFrame frame;
    CInitInfo config;
    LiveParams params;
    SideLogs logs;
    SerialDevices devices{config, params, logs};
};
