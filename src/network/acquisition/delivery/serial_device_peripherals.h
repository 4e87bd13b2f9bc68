#pragma once

#include "devices/serial_devices.h"
#include "devices/strings/string_parsing.h"
#include "model/config/init_info.h"
#include "network/acquisition/delivery/shot_peripherals.h"

// The serial devices and the alarm box behind the road of a shot. Where the tape stands and the instrument tests are
// another layer's: the application hands them in; left empty, there is no tape and no test.
class SerialDevicePeripherals : public ShotPeripherals {
public:
    struct Elsewhere {
        std::function<TapePosition()> tape;
        std::function<bool()> testRunning;
        std::function<void()> testRecordTaken;
    };

    SerialDevicePeripherals(SerialDevices& devices, Elsewhere elsewhere)
        : m_devices(devices), m_elsewhere(std::move(elsewhere))
    {}

    std::optional<std::string> ReadSerialInput(int fileNumber, double triggerSecondOfDay) override
    {
        return m_devices.GetSerialInputStrings(fileNumber, triggerSecondOfDay);
    }
    float DepthIn(std::string_view serialString) const override { return ParseDepthSounderString(serialString); }
    std::optional<std::time_t> ExternalZeroTime() const override
    {
        return m_devices.ExternalParameters().GetZeroTime();
    }
    void FlushSerialInput() override { m_devices.FlushSerialInput(); }
    bool HasSerialOutput() const override { return m_devices.Config().m_SerialOut.m_bEnable; }
    void WriteSerialOutput(std::string_view text) override { m_devices.WriteSerialOutput(text); }
    TapePosition CurrentTape() const override { return m_elsewhere.tape ? m_elsewhere.tape() : TapePosition{}; }
    bool TestRunning() const override { return m_elsewhere.testRunning && m_elsewhere.testRunning(); }
    void TestRecordTaken() override
    {
        if (m_elsewhere.testRecordTaken)
            m_elsewhere.testRecordTaken();
    }
    bool CheckSelfTrigger(std::span<const float> block, const CParams& params, bool armed,
                          std::function<bool()> fire) override
    {
        return m_devices.CheckSelfTrigger({block, params, armed, std::move(fire)});
    }
    void RestartSelfTrigger() override { m_devices.RestartSelfTrigger(); }
    void CountShot() override
    {
        if (m_devices.Config().m_SerialIn.m_bAlarmBox)
            m_devices.Alarm().CountShot();
    }
    void CountBadShot() override
    {
        if (m_devices.Config().m_SerialIn.m_bAlarmBox)
            m_devices.Alarm().CountBadShot();
    }

private:
    SerialDevices& m_devices;
    Elsewhere m_elsewhere;
};
