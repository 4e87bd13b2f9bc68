#include "devices/serial_devices.h"

#include "core/files/folders.h"
#include "model/params/live_params.h"
#include "platform/drives.h"

namespace {

std::string ExternalParameterFolder()
{
    return MakeParamsFilePath("LTUAndBrenloConfig");
}

} // namespace

SerialDevices::SerialDevices(CInitInfo& config, LiveParams& params, SideLogs& sideLogs)
    : m_config(config), m_params(params), m_ports(config), m_alarm(params, m_ports), m_strings(m_alarm, sideLogs),
      m_externalParameters("")
{}

bool SerialDevices::LoadExternalParameters()
{
    std::error_code ignored;
    std::filesystem::create_directories(ResolvePath(ExternalParameterFolder()), ignored);
    m_externalParameters = CExternalParameter(MakeFolderFilePath(ExternalParameterFolder(), "BrenloString.cfg"));
    return m_externalParameters.Load();
}

void SerialDevices::OnSurveyLoaded()
{
    m_ports.PublishSettings();
    // A port that will not open tells the operator itself.
    static_cast<void>(m_ports.FitEventTriggerPort(m_params.Live()));
    RestartSelfTrigger();
}

std::optional<std::string> SerialDevices::GetSerialInputStrings(int fileNumber, double triggerSecondOfDay)
{
    const auto input = m_ports.Connection(PortUse::Input);
    const SerialInputSettings settings = m_ports.InputSettings();
    if (!input || !settings.m_bEnable)
        return std::nullopt;

    const ParamsSnapshot params = m_params.Snapshot();
    const ShotStrings::Request request{*input, settings, *params, fileNumber};
    if (settings.m_bEnableDurantCounter)
        return m_strings.ReadCounterBoxString(request);
    return m_strings.GetFastSerialInputStrings(request, triggerSecondOfDay, m_debugger.LastTriggerTime());
}

void SerialDevices::FlushSerialInput()
{
    if (const auto input = m_ports.Connection(PortUse::Input))
        input->client.Flush();
}

bool SerialDevices::WriteSerialOutput(std::string_view text)
{
    return m_ports.Write(PortUse::Output, text);
}

bool SerialDevices::CheckSelfTrigger(const SelfTriggerInput& input)
{
    const std::lock_guard lock(m_selfTriggerMutex);
    const TriggerMode mode = input.params.m_triggerMode;
    if (!m_selfTrigger || !m_selfTrigger->IsType(mode))
        m_selfTrigger = CreateSelfTrigger(mode, m_ports);
    if (!m_selfTrigger)
        return false;
    if (m_restartSelfTrigger.exchange(false))
        m_selfTrigger->Initialize();
    return m_selfTrigger->Check(input);
}

// Takes no lock: a check may be waiting for the boards, whose answer the caller has yet to receive.
void SerialDevices::RestartSelfTrigger()
{
    m_restartSelfTrigger = true;
}
