#include "devices/serial/serial_ports.h"

#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/groups/trigger_params.h"
#include "model/record/record_header.h"

namespace {

constexpr SerialPortSettings kEventTriggerPort{.m_nPort = 0};
constexpr const char* kOutputOnAlarmPort =
    "Selected output com port is used by alarm system\nOutput serial string disabled";

char TerminatorOf(const SerialInputSettings& settings)
{
    return settings.m_bAsteriskTerminator ? '*' : static_cast<char>(settings.m_nStringTerminator);
}

auto LineOf(auto& settings)
{
    return std::tie(settings.m_nBaudRateNdx, settings.m_nParity, settings.m_nStopBit, settings.m_nByteSize);
}

void Warn(const std::string& text)
{
    ShowMessageBox(text, BoxIcon::Warning);
}

bool Agrees(const char* question)
{
    return ShowMessageBox(question, {BoxButtons::YesNo, BoxIcon::Question}) == BoxAnswer::Yes;
}

void WarnOfSharedInterrupt(const SerialPortSettings& input, const SerialPortSettings& output)
{
    Warn(fmt::sprintf("Unable to open COM%d and COM%d simultaneously if using shared IRQ - please use other COM port",
                      input.m_nPort + 1, output.m_nPort + 1));
}

} // namespace

SerialConnection::SerialConnection(char terminator) : client(port, kMaxSerialString, terminator) {}

bool TriggersThroughSerialPort(const TriggerParams& params)
{
    return params.m_triggerMode == TriggerMode::AdvancedSelf &&
           params.m_iSelfTriggerTriggerOption != SelfTriggerAction::ManualTrigger;
}

std::shared_ptr<SerialConnection> SerialPorts::Connection(PortUse use) const
{
    const std::lock_guard lock(m_mutex);
    return m_connections[static_cast<std::size_t>(use)];
}

bool SerialPorts::Write(PortUse use, std::string_view bytes) const
{
    const auto connection = Connection(use);
    return connection && connection->port.Write(bytes);
}

SerialInputSettings SerialPorts::InputSettings() const
{
    const std::lock_guard lock(m_mutex);
    return m_input;
}

void SerialPorts::PublishSettings()
{
    const std::lock_guard lock(m_mutex);
    m_input = m_config.m_SerialIn;
}

bool SerialPorts::OpenInput()
{
    SerialInputSettings& input = m_config.m_SerialIn;
    const bool failed = input.m_bEnable && Connect(PortUse::Input, input, TerminatorOf(input)) != Failure::None;
    if (failed) {
        Warn("Unable to open communication port for serial input");
        input.m_bEnable = false;
    }
    PublishSettings();
    return !failed;
}

bool SerialPorts::OpenOutput()
{
    SerialOutputSettings& output = m_config.m_SerialOut;
    if (!output.m_bEnable)
        return true;
    if (IsOnPort(PortUse::Input, output.m_nPort)) {
        output.m_bEnable = !m_config.m_SerialIn.m_bAlarmBox;
        if (output.m_bEnable)
            Assign(PortUse::Output, Connection(PortUse::Input));
        else
            Warn(kOutputOnAlarmPort);
        return true;
    }
    output.m_bEnable = Connect(PortUse::Output, output, '\n') == Failure::None;
    if (!output.m_bEnable)
        Warn("Unable to open communication port for serial output");
    return output.m_bEnable;
}

bool SerialPorts::MayShareWithOutput(const SerialInputSettings& input) const
{
    if (input.m_bAlarmBox || input.m_bEnableDurantCounter) {
        const char* device = input.m_bAlarmBox ? "Halvorn Alarm Box" : "Durant Counter";
        Warn(fmt::sprintf("Selected COM port used by %s is also used by Serial Output String\n"
                          "Disable either Serial Output String or %s",
                          device, device));
        return false;
    }
    return LineOf(input) == LineOf(m_config.m_SerialOut) ||
           Agrees("Serial Output port uses the same COM port but different settings - \n"
                  "Reset settings for serial output port?");
}

bool SerialPorts::ReopenInput(const SerialInputSettings& settings)
{
    SerialOutputSettings& output = m_config.m_SerialOut;
    const bool withOutput = settings.m_bEnable && output.m_bEnable && output.m_nPort == settings.m_nPort;
    const bool withTrigger = settings.m_bEnable && IsOnPort(PortUse::EventTrigger, settings.m_nPort);
    if (withOutput && !MayShareWithOutput(settings))
        return false;
    if (withTrigger)
        ShowMessageBox("Current settings will apply to event trigger Serial Output (COM1) Trigger Option");

    Release(PortUse::Input);
    const Failure failure =
        settings.m_bEnable ? Connect(PortUse::Input, settings, TerminatorOf(settings)) : Failure::None;
    if (failure == Failure::None) {
        m_config.m_SerialIn = settings;
        PublishSettings();
        if (withOutput) {
            LineOf(output) = LineOf(settings);
            Assign(PortUse::Output, Connection(PortUse::Input));
        }
        return true;
    }

    m_config.m_SerialIn.m_bEnable = false;
    PublishSettings();
    if (failure == Failure::Busy)
        WarnOfSharedInterrupt(settings, output);
    Warn(failure == Failure::Setup
             ? fmt::sprintf("Unable to initialize serial connection for serial input - error no. %d",
                            CSerial::kInvalidBaudRate)
             : "Unable to open new serial connection for serial input");
    if (withOutput) {
        output.m_bEnable = false;
        Warn("Serial output disabled due to error");
    }
    if (withTrigger)
        Warn("Event trigger serial output trigger option disabled due to error");
    return false;
}

bool SerialPorts::MayShareWithInput(const SerialOutputSettings& output)
{
    if (m_config.m_SerialIn.m_bAlarmBox) {
        Release(PortUse::Output);
        m_config.m_SerialOut.m_bEnable = false;
        Warn(kOutputOnAlarmPort);
        return false;
    }
    return LineOf(output) == LineOf(m_config.m_SerialIn) ||
           Agrees("SERIAL INPUT USES THE SAME COM PORT BUT DIFFERENT SETTINGS - \nRESET SETTINGS FOR SERIAL INPUT?");
}

bool SerialPorts::ReopenOutput(const SerialOutputSettings& settings)
{
    SerialInputSettings& input = m_config.m_SerialIn;
    const bool withInput = settings.m_bEnable && input.m_bEnable && input.m_nPort == settings.m_nPort;
    if (withInput && !MayShareWithInput(settings))
        return false;

    Release(PortUse::Output);
    const Failure failure =
        settings.m_bEnable ? Connect(PortUse::Output, settings, withInput ? TerminatorOf(input) : '\n') : Failure::None;
    if (failure == Failure::None) {
        m_config.m_SerialOut = settings;
        if (withInput) {
            LineOf(input) = LineOf(settings);
            Assign(PortUse::Input, Connection(PortUse::Output));
        }
        return true;
    }

    m_config.m_SerialOut.m_bEnable = false;
    if (failure == Failure::Busy)
        WarnOfSharedInterrupt(input, settings);
    Warn(failure == Failure::Setup ? "Unable to initialize communication port for serial output"
                                   : "Unable to open communication port for serial output");
    if (withInput) {
        input.m_bEnable = input.m_bAlarmBox = false;
        PublishSettings();
        Warn("Serial input disabled due to error");
    }
    return false;
}

bool SerialPorts::ConnectEventTrigger()
{
    for (const PortUse use : {PortUse::EventTrigger, PortUse::Input, PortUse::Output}) {
        if (IsOnPort(use, kEventTriggerPort.m_nPort)) {
            Assign(PortUse::EventTrigger, Connection(use));
            return true;
        }
    }
    return Connect(PortUse::EventTrigger, kEventTriggerPort, '\n') == Failure::None;
}

bool SerialPorts::OpenEventTriggerSerialPort()
{
    if (ConnectEventTrigger())
        return true;
    PostMessageBox("Unable to open COM1 for EVENT TRIGGER serial output", BoxIcon::Warning);
    return false;
}

bool SerialPorts::FitEventTriggerPort(const TriggerParams& params)
{
    if (TriggersThroughSerialPort(params))
        return OpenEventTriggerSerialPort();
    CloseEventTriggerSerialPort();
    return true;
}

void SerialPorts::CloseAll()
{
    for (const PortUse use : {PortUse::Input, PortUse::Output, PortUse::EventTrigger})
        Release(use);
}

TakenPorts SerialPorts::TakeAll()
{
    const TakenPorts taken{.input = Connection(PortUse::Input) != nullptr,
                           .output = Connection(PortUse::Output) != nullptr,
                           .eventTrigger = Connection(PortUse::EventTrigger) != nullptr};
    CloseAll();
    return taken;
}

TakenPorts SerialPorts::GiveBack(const TakenPorts& taken)
{
    TakenPorts failed;
    SerialInputSettings& input = m_config.m_SerialIn;
    if (taken.input && Connect(PortUse::Input, input, TerminatorOf(input)) != Failure::None) {
        failed.input = true;
        input.m_bEnable = false;
        PublishSettings();
    }
    SerialOutputSettings& output = m_config.m_SerialOut;
    if (taken.output) {
        if (IsOnPort(PortUse::Input, output.m_nPort))
            Assign(PortUse::Output, Connection(PortUse::Input));
        else if (Connect(PortUse::Output, output, '\n') != Failure::None)
            failed.output = true;
        output.m_bEnable = !failed.output;
    }
    failed.eventTrigger = taken.eventTrigger && !ConnectEventTrigger();
    return failed;
}

// The other uses of that COM port give up their connection, and get the new one.
SerialPorts::Failure SerialPorts::Connect(PortUse use, const SerialPortSettings& settings, char terminator)
{
    std::vector<PortUse> users{use};
    for (const PortUse other : {PortUse::Input, PortUse::Output, PortUse::EventTrigger}) {
        if (IsOnPort(other, settings.m_nPort)) {
            users.push_back(other);
            Release(other);
        }
    }

    const auto connection = std::make_shared<SerialConnection>(terminator);
    if (connection->port.Setup(settings) != CSerial::kSetUp)
        return Failure::Setup;
    if (!connection->port.Open())
        return connection->port.IsBusy() ? Failure::Busy : Failure::Open;
    for (const PortUse user : users)
        Assign(user, connection);
    return Failure::None;
}

void SerialPorts::Assign(PortUse use, std::shared_ptr<SerialConnection> connection)
{
    const std::lock_guard lock(m_mutex);
    m_connections[static_cast<std::size_t>(use)].swap(connection);
}

// Closes the port at once unless another use has it, whoever may still hold the connection.
void SerialPorts::Release(PortUse use)
{
    const auto connection = Connection(use);
    Assign(use, nullptr);
    if (connection && std::ranges::count(m_connections, connection) == 0)
        connection->port.Close();
}

bool SerialPorts::IsOnPort(PortUse use, int portIndex) const
{
    const auto connection = Connection(use);
    return connection && connection->port.PortNumber() - 1 == portIndex;
}
