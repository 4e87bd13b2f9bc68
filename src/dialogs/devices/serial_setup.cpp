#include "dialogs/devices/serial_setup.h"

#include "core/operator/messages.h"
#include "devices/serial_devices.h"
#include "devices/strings/string_parsing.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "platform/qt_text.h"
#include "platform/text.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

constexpr int kComPorts = 8;
constexpr int kOthersOnly = kStoreOtherStrings;
constexpr auto kSerialStringWait = 1500ms; // a receiver sends at least once a second

Choices PortChoices()
{
    std::vector<Choice> ports;
    for (int port = 1; port <= kComPorts; ++port)
        ports.emplace_back(fmt::sprintf("COM%d", port));
    return ports;
}

Choices BaudChoices()
{
    std::vector<Choice> rates;
    for (const int rate : kBaudRates)
        rates.emplace_back(std::to_string(rate));
    return rates;
}

const Choices kParities{{"Even", 2}, {"Odd", 1}, {"None", 0}, {"Mark", 3}};

// What the dialogs cannot show is shown as the plain choice.
void Normalise(SerialPortSettings& line)
{
    if (line.m_nParity < 0 || line.m_nParity > 3)
        line.m_nParity = 0;
    if (line.m_nStopBit < 0 || line.m_nStopBit > 2)
        line.m_nStopBit = 0;
    line.m_nPort = std::clamp(line.m_nPort, 0, kComPorts - 1);
    line.m_nBaudRateNdx = std::clamp(line.m_nBaudRateNdx, 0, static_cast<int>(kBaudRates.size()) - 1);
}

// The COM port, baud rate, byte size, parity and stop bits, in one group.
struct LineFields {
    LineFields(Form& form, SerialPortSettings& line, const char* longStop)
        : port(form.Group("COM Port", "portGroup").Radios("port", line.m_nPort, PortChoices(), 4)),
          baud(form.Combo("baudRate", "Baud Rate", line.m_nBaudRateNdx, BaudChoices())),
          byteSize(form.Number("byteSize", "Byte Size", line.m_nByteSize).Range(4, 8)),
          parity(form.Group("Parity").Radios("parity", line.m_nParity, kParities, 4)),
          stopBits(
              form.Group("Stop Bits").Radios("stopBits", line.m_nStopBit, {"1 Stop Bit", longStop, "2 Stop Bits"}, 3))
    {}

    void Collect(SerialPortSettings& line) const
    {
        line.m_nPort = port.Value();
        line.m_nBaudRateNdx = baud.Value();
        line.m_nByteSize = byteSize.Value();
        line.m_nParity = parity.Value();
        line.m_nStopBit = stopBits.Value();
    }

    void OnChange(const std::function<void()>& changed)
    {
        port.OnChange(changed);
        baud.OnChange(changed);
        byteSize.OnChange(changed);
        parity.OnChange(changed);
        stopBits.OnChange(changed);
    }

    RadioField<int>& port;
    ListField<int>& baud;
    NumberField<int>& byteSize;
    RadioField<int>& parity;
    RadioField<int>& stopBits;
};

struct StringKind {
    const char* name;
    const char* text;
    int bit;
};

constexpr StringKind kStringKinds[] = {
    {"storeGpgga", "GPGGA", SerialInputSettings::kStoreGpgga},
    {"storeGprmc", "GPRMC", SerialInputSettings::kStoreGprmc},
    {"storeGpgll", "GPGLL", SerialInputSettings::kStoreGpgll},
    {"storePtnlGgk", "PTNL,GGK", SerialInputSettings::kStorePtnlggk},
    {"storeGpzda", "GPZDA", SerialInputSettings::kStoreGpzda},
    {"storeOthers", "Others Strings", kStoreOtherStrings},
};

} // namespace

std::string SerialLineText(const SerialPortSettings& line)
{
    const auto baud = static_cast<std::size_t>(line.m_nBaudRateNdx);
    const std::string speed = baud < kBaudRates.size() ? std::to_string(kBaudRates[baud]) : "?";
    const auto parity = std::ranges::find(kParities.items, std::optional<std::int64_t>(line.m_nParity), &Choice::value);
    // The ports run without flow control.
    return fmt::sprintf("COM%d,%s,%d,%s,%s", line.m_nPort + 1, speed, line.m_nByteSize,
                        parity == kParities.items.end() ? "?" : parity->text, "None");
}

void FitSerialInputOptions(SerialInputSettings& settings, bool marine, bool eventTriggerOnSerial)
{
    if (marine || eventTriggerOnSerial)
        settings.m_bAlarmBox = settings.m_bEnableDurantCounter = false;
    if (settings.m_bEnableDurantCounter) {
        settings.m_bAlarmBox = settings.m_bCompareShotAndFileId = settings.m_bUseGpsTime = false;
        settings.m_nStringTypeToStore = kOthersOnly;
    }
    if (settings.m_bAlarmBox)
        settings.m_bEnableDurantCounter = settings.m_bCompareShotAndFileId = false;
    if (settings.m_nStringTypeToStore == 0 || (settings.m_nStringTypeToStore & kStoreOtherStrings))
        settings.m_bUseGpsTime = false;
    if (!marine || settings.m_nStringTypeToStore != kOthersOnly)
        settings.m_bCompareShotAndFileId = false;
    if (settings.m_nStringTerminator != '\r')
        settings.m_nStringTerminator = '\n';
}

CSerialInDlg::CSerialInDlg(SerialDevices& devices, SerialInputSettings& settings, QWidget* parent)
    : CZovDialog("Serial Input Parameters", parent), m_devices(devices), m_fields(new QTableWidget(1, 0))
{
    const ParamsSnapshot params = devices.Params().Snapshot();
    const bool marine = params->IsMarine();
    const bool eventTriggerOnSerial = TriggersThroughSerialPort(*params);
    // The values as the rules leave them; the fields show them.
    auto values = std::make_shared<SerialInputSettings>(settings);
    Normalise(*values);
    FitSerialInputOptions(*values, marine, eventTriggerOnSerial);
    SerialInputSettings& v = *values;

    Form& form = Body();
    auto& enabled = form.Check("serialInEnabled", "Serial Input Enabled", v.m_bEnable);
    Form& all = form.Row().EnabledWhen([&] { return enabled.Value(); });
    Form& left = all.Column();
    auto& counter = left.Check("durantCounter", "Enable Durant Counter", v.m_bEnableDurantCounter);
    auto& alarmBox = left.Check("alarmBox", "Enable Halvorn Alarm Box", v.m_bAlarmBox);
    LineFields line(left, v, "1 1/2 Stop Bit");
    auto& terminator =
        left.Group("Terminator").Radios("terminator", v.m_nStringTerminator, {{"LF", '\n'}, {"CR", '\r'}}, 2);
    Form& block = left.Group("SEG-D External Block Size for Input Serial String", "extBlockGroup");
    auto& blockOption = block.Radios("extBlockOption", v.m_nExtBlkSzOpt, {"Auto", "Fixed Block Size:"}, 2);
    auto& blockSize = block.Number("extBlockSize", "", v.m_nExtBlkSz)
                          .Range(1, 9999)
                          .Unit("blocks ( 1 block = 32 bytes )")
                          .EnabledWhen([&] { return blockOption.Value() == 1; });

    Form& right = all.Column();
    auto& window = right.Number("timeWindow", "Select Types of Strings Received within +/-", v.m_dTimeWindow)
                       .Range(0.01, 3600)
                       .Unit("Seconds from Trigger to Be Stored");
    Form& kinds =
        right.Group("Storage Options", "storageOptions").Grid(3).VisibleWhen([&] { return !counter.Value(); });
    std::vector<CheckField*> kindBoxes;
    for (const StringKind& kind : kStringKinds)
        kindBoxes.push_back(&kinds.Check(kind.name, kind.text, (v.m_nStringTypeToStore & kind.bit) != 0));
    auto& gpsTime = right.Check("useGpsTime", "Replace PC Time Stamp with GPS Time (String Must Have Time Information)",
                                v.m_bUseGpsTime);
    Form& test =
        right.Group(marine ? "Shot/File Number Comparison" : "Test Serial Strings", "comparison").VisibleWhen([&] {
            return !counter.Value();
        });
    test.Button("getSerialString", "Get a Serial String", [this] { GetSerialString(); });
    m_fields->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_fields->verticalHeader()->hide();
    m_fields->setMaximumHeight(80);
    test.Add("serialFields", m_fields);
    auto& compare = test.Check("compareShotAndFile",
                               "Enable Shot/File Number Comparison (Possible When Only \"Other Strings\" is Checked)",
                               v.m_bCompareShotAndFileId)
                        .VisibleWhen([marine] { return marine; });
    auto& column = test.Number("shotColumn", "Enter the Column Number that Contains Shot Number Information",
                               v.m_nNavColumnForShotId)
                       .Range(1, 99999)
                       .VisibleWhen([marine] { return marine; })
                       .EnabledWhen([&] { return compare.Value(); });
    AddApplyButton();

    const auto collect = [=, &enabled, &counter, &alarmBox, &terminator, &blockOption, &blockSize, &window, &gpsTime,
                          &compare, &column] {
        SerialInputSettings& out = *values;
        out.m_bEnable = enabled.Value();
        out.m_bEnableDurantCounter = counter.Value();
        out.m_bAlarmBox = alarmBox.Value();
        line.Collect(out);
        out.m_nStringTerminator = terminator.Value();
        out.m_nExtBlkSzOpt = blockOption.Value();
        out.m_nExtBlkSz = blockSize.Value();
        out.m_dTimeWindow = window.Value();
        out.m_nStringTypeToStore = 0;
        for (std::size_t kind = 0; kind < kindBoxes.size(); ++kind)
            if (kindBoxes[kind]->Value())
                out.m_nStringTypeToStore |= kStringKinds[kind].bit;
        out.m_bUseGpsTime = gpsTime.Value();
        out.m_bCompareShotAndFileId = compare.Value();
        out.m_nNavColumnForShotId = column.Value();
    };
    // Only the switches that the rules may change are shown again.
    const auto fit = [=, &counter, &alarmBox, &gpsTime, &compare] {
        collect();
        FitSerialInputOptions(*values, marine, eventTriggerOnSerial);
        counter.Set(values->m_bEnableDurantCounter);
        alarmBox.Set(values->m_bAlarmBox);
        for (std::size_t kind = 0; kind < kindBoxes.size(); ++kind)
            kindBoxes[kind]->Set((values->m_nStringTypeToStore & kStringKinds[kind].bit) != 0);
        gpsTime.Set(values->m_bUseGpsTime);
        compare.Set(values->m_bCompareShotAndFileId);
    };
    for (CheckField* box : kindBoxes)
        box->OnChange(fit);
    counter.OnChange(fit).EnabledWhen(
        [&, marine, eventTriggerOnSerial] { return !marine && !eventTriggerOnSerial && !alarmBox.Value(); });
    alarmBox.OnChange(fit).EnabledWhen(
        [&, marine, eventTriggerOnSerial] { return !marine && !eventTriggerOnSerial && !counter.Value(); });
    gpsTime.EnabledWhen(
        [=] { return values->m_nStringTypeToStore != 0 && !(values->m_nStringTypeToStore & kOthersOnly); });
    compare.OnChange(fit).EnabledWhen([=] { return values->m_nStringTypeToStore == kOthersOnly; });

    // Reopening the port is what decides whether the settings can be taken.
    OnCheck([=, this] {
        fit();
        return m_devices.Ports().ReopenInput(*values) || Refuse("Unable to open communication port for serial input");
    });
    OnStore([=, &settings] { settings = *values; });
}

void CSerialInDlg::GetSerialString()
{
    const auto connection = m_devices.Ports().Connection(PortUse::Input);
    if (!m_devices.Config().m_SerialIn.m_bEnable) {
        Refuse("Make sure serial input enabled is selected and \nclick on Apply button to check communication port "
               "first");
        return;
    }
    if (!connection || !connection->port.IsOpen()) {
        Refuse("Port is not open.  Click on Apply button first");
        return;
    }
    const auto line = connection->client.ReadTimedLine(kSerialStringWait);
    if (!line) {
        Refuse("String not detected.");
        return;
    }
    const auto fields = Tokens(Trim(line->text), " ");
    m_fields->clear();
    m_fields->setColumnCount(static_cast<int>(fields.size()));
    for (int column = 0; column < std::ssize(fields); ++column) {
        m_fields->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::number(column + 1)));
        m_fields->setItem(0, column, new QTableWidgetItem(ToQString(fields[column])));
        m_fields->setColumnWidth(column, std::max(10 * static_cast<int>(fields[column].size()), 24));
    }
}

CSerialOutDlg::CSerialOutDlg(SerialDevices& devices, SerialOutputSettings& settings, QWidget* parent)
    : CZovDialog("Serial Output Parameters", parent)
{
    auto values = std::make_shared<SerialOutputSettings>(settings);
    Normalise(*values);
    Form& form = Body();
    auto& enabled = form.Check("serialOutEnabled", "Serial Output Enabled", values->m_bEnable);
    Form& all = form.Column().EnabledWhen([&] { return enabled.Value(); });
    LineFields line(all, *values, "1 1/2 Stop Bits");
    auto& format = all.Group("Serial Output Format")
                       .Radios("outputFormat", values->m_nOutputFormat, {"Tavik Compatible", "TOLMEXA P7HEAD"}, 2);

    OnCheck([&, values, line] {
        SerialOutputSettings& out = *values;
        out.m_bEnable = enabled.Value();
        line.Collect(out);
        out.m_nOutputFormat = format.Value();
        if (out.m_bEnable && TriggersThroughSerialPort(*devices.Params().Snapshot()))
            return enabled.Refuse("Cannot enable serial output when event trigger serial out trigger option is "
                                  "selected - disable event trigger first");
        // The port's own messages say why it did not open.
        return devices.Ports().ReopenOutput(out);
    });
    OnStore([values, &settings] { settings = *values; });
}

CSerialTBDlg::CSerialTBDlg(int& port, QWidget* parent) : CZovDialog("Test System Serial Parameters", parent)
{
    Body().Group("COM Port").Radios("port", &port, PortChoices(), 4);
}

bool ConfigureInputSerial(SerialDevices& devices, QWidget* parent)
{
    return devices.Config().ConfigureInputSerial(
        [&](SerialInputSettings& settings) { return CSerialInDlg(devices, settings, parent).DoModal(); });
}

bool ConfigureOutputSerial(SerialDevices& devices, QWidget* parent)
{
    return devices.Config().ConfigureOutputSerial(
        [&](SerialOutputSettings& settings) { return CSerialOutDlg(devices, settings, parent).DoModal(); });
}

bool ConfigureTestBoxSerial(SerialDevices& devices, QWidget* parent)
{
    return devices.Config().ConfigureTestBoxSerial([&](int& port) { return CSerialTBDlg(port, parent).DoModal(); });
}

bool OpenSerialPorts(SerialDevices& devices, QWidget* parent)
{
    const auto mustRestart = [] {
        ShowMessageBox("Program must be restarted when configuration is changed.", BoxIcon::Error);
        return false;
    };
    SerialPorts& ports = devices.Ports();
    if (!ports.OpenInput() && ConfigureInputSerial(devices, parent))
        return mustRestart();
    if (!ports.OpenOutput() && ConfigureOutputSerial(devices, parent))
        return mustRestart();
    return true;
}
