// Reading and storing the configuration: windows, serial ports, network and layout.
#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/settings/registry.h"
#include "model/config/init_info.h"
#include "model/config/settings_exchange.h"
#include "platform/clock.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr std::string_view kChannelMapSection = "Channel Map";
constexpr std::string_view kChannelOrderName = "Channel Order";

// The stored capture values count only while "PcapUseCustomParams" holds this.
constexpr int kCustomCaptureCode = 8597;
constexpr unsigned kMaxCaptureType = 31;
constexpr int kMaxCaptureBytes = 65536;
constexpr int kMaxReadTimeoutMs = 99999999;

constexpr double kMillisecondsPerSecond = 1000.0;

void ExchangeWindows(const SettingsExchange& value, WindowVisibility& windows)
{
    value("ShowNoiseMonitorWnd", windows.m_bShowNoiseMonitorWnd);
    value("ShowGeometryToolBar", windows.m_bShowGeometryToolBar);
    value("ShowTriggerWnd", windows.m_bShowTriggerWnd);
    value("ShowSpectraWnd", windows.m_bShowSpectraWnd);
    value("ShowGatherWnd1", windows.m_bShowGatherWnd[0]);
    value("ShowGatherWnd2", windows.m_bShowGatherWnd[1]);
    value("ShowGatherWnd3", windows.m_bShowGatherWnd[2]);
    value("ShowLogWnd", windows.m_bShowLogWnd);
    value("ShowShotWnd", windows.m_bShowShotWnd);
    value("ShowNoiseWnd", windows.m_bShowNoiseWnd);
    value("ShowPilotWnd", windows.m_bShowPilotWnd);
}

void ExchangePort(const SettingsExchange& value, const std::string& prefix, SerialPortSettings& port)
{
    value(prefix + "Enable", port.m_bEnable);
    value(prefix + "Port", port.m_nPort);
    value.Bounded(prefix + "BaudRateNdx", port.m_nBaudRateNdx, kBaudRates.size() - 1);
    value(prefix + "Parity", port.m_nParity);
    value(prefix + "StopBit", port.m_nStopBit);
    value(prefix + "ByteSize", port.m_nByteSize);
}

void ExchangeSerialInput(const SettingsExchange& value, SerialInputSettings& input)
{
    ExchangePort(value, "SerialIn", input);
    value("SerialAlarmBox", input.m_bAlarmBox);
    value("ExtBlkSzOpt", input.m_nExtBlkSzOpt);
    value("ExtBlkSz", input.m_nExtBlkSz);
    int windowMs = static_cast<int>(std::lround(input.m_dTimeWindow * kMillisecondsPerSecond));
    value("TimeWindow", windowMs);
    if (value.IsReading())
        input.m_dTimeWindow = windowMs / kMillisecondsPerSecond;
    value("CompareShotAndFileId", input.m_bCompareShotAndFileId);
    value("NavColumnForShotId", input.m_nNavColumnForShotId);
    value("StringTerminator", input.m_nStringTerminator);
    value("EnableDurantCounter", input.m_bEnableDurantCounter);
    value("UseGpsTime", input.m_bUseGpsTime);
    value("StringTypeToStore", input.m_nStringTypeToStore);
}

void ExchangeSerialOutput(const SettingsExchange& value, SerialOutputSettings& output)
{
    ExchangePort(value, "SerialOut", output);
    value("SerialOutputFormat", output.m_nOutputFormat);
}

void ExchangeTestBoxPort(const SettingsExchange& value, int& port)
{
    value("SerialTBPort", port);
}

// Runs the dialog on a copy, so that Cancel changes nothing.
template <class Values>
bool Edit(Values& values, const std::function<bool(Values&)>& dialog)
{
    Values edited = values;
    if (!dialog(edited))
        return false;
    values = edited;
    return true;
}

void ExchangeTuning(const SettingsExchange& value, NetworkTuningParams& tuning)
{
    for (const NetworkTuningField& field : kNetworkTuningFields)
        value(field.name, tuning.*field.member);
}

void ExchangeCapture(const SettingsExchange& value, int& useCustom, CaptureSettings& capture)
{
    CaptureSettings stored = value.IsReading() ? CaptureSettings{} : capture;
    value("PcapUseCustomParams", useCustom);
    value("PcapCaptureType", stored.m_nCaptureType);
    value("PcapMaxCaptureSize", stored.m_nMaxCaptureSize);
    value("PcapReadTimeout", stored.m_nReadTimeout);
    value("PcapMinToCopy", stored.m_nMinToCopy);
    if (!value.IsReading())
        return;

    capture = {};
    if (useCustom != kCustomCaptureCode)
        return;
    const auto take = [&]<class T>(T CaptureSettings::*member, T min, T max) {
        if (stored.*member >= min && stored.*member <= max)
            capture.*member = stored.*member;
    };
    take(&CaptureSettings::m_nCaptureType, 0u, kMaxCaptureType);
    take(&CaptureSettings::m_nMaxCaptureSize, 1, kMaxCaptureBytes);
    take(&CaptureSettings::m_nReadTimeout, 0, kMaxReadTimeoutMs);
    take(&CaptureSettings::m_nMinToCopy, 1, kMaxCaptureBytes);
}

void ExchangeBoard(const SettingsExchange& value, CQuarvel& board, bool routerEnabled)
{
    value("Repeater", board.m_bRepeater);
    for (int channel = 0; channel < kChannelsPerBoard; ++channel) {
        int available = board.m_bChannelAvailable[channel];
        value("Channel" + std::to_string(channel + 1), available);
        if (value.IsReading())
            board.m_bChannelAvailable[channel] = available > 0;
    }
    if (value.IsReading())
        board.m_nChannels =
            routerEnabled && board.m_bRepeater ? 0 : std::ranges::count(board.m_bChannelAvailable, true);
}

void ExchangeLine(const SettingsExchange& value, CBrenloSegment& line, bool routerEnabled)
{
    value.Bounded("NumQuarvels", line.m_nNumQuarvels, kMaxBoards);
    value.Bounded("NumSlaves", line.m_nNumSlaves, kMaxBoards);
    value.Bounded("NumChannels", line.m_nNumChannels, kMaxChannels);
    value("BrenlosReversed", line.m_bBrenlosReversed);
    value("LinesReversed", line.m_bLinesReversed);
    value("EtherDeviceName", line.m_strEtherDeviceName);
    value("EtherAddress", line.m_EtherAddress);
    for (int board = 0; board < kMaxBoards; ++board)
        ExchangeBoard(value.SubKey("Acq" + std::to_string(board + 1)), line.m_Boards[board], routerEnabled);
}

// Every line and board is kept, in use or not, so that a repeater stays one when its line comes back.
void ExchangeLayout(const SettingsExchange& value, CInitInfo& config)
{
    value.SubKey(kChannelMapSection)(kChannelOrderName, config.m_strChannelOrder);
    value.Bounded("NumQuarvelLines", config.m_nNumQuarvelLines, kMaxLines);
    value.Bounded("NumBrenlos", config.m_nNumBrenlos, kMaxBoards);
    value.Bounded("NumQuarvels", config.m_nNumQuarvels, kMaxBoards);
    value("UserSetMaxQuarvelsPerLines", config.m_nUserSetMaxQuarvelsPerLines);
    value("UserSetMaxlines", config.m_nUserSetMaxlines);
    ExchangeTuning(value, config.m_Tuning);
    value("UseNetLinkDetection", config.m_bUseNetLinkDetection);
    value("UseLinkSpeedDetection", config.m_bUseLinkSpeedDetection);
    ExchangeCapture(value, config.m_nPcapUseCustomParams, config.m_Capture);
    value.Bounded("NumSlaves", config.m_nNumSlaves, kMaxBoards);
    value.Bounded("MumChannels", config.m_nNumChannels, kMaxChannels); // spelt so in every installation
    value("EnableRouter", config.m_bEnableRouter);
    value("GeometryChanged", config.m_bGeometryChanged);
    value("EnableAdvancedChannelMap", config.m_bEnableAdvancedChannelMap);
    value("EnableChannelMapping", config.m_bEnableChannelMapping);

    const SettingsExchange layout = value.SubKey("Layout");
    for (int line = 0; line < kMaxLines; ++line)
        ExchangeLine(layout.SubKey("QMLine" + std::to_string(line + 1)), config.m_Lines[line], config.m_bEnableRouter);
}

} // namespace

CInitInfo::ReadResult CInitInfo::ReadIniFile(TapeDriveHost& host)
{
    const bool read = SettingsExchange::Read("ReadIniFile - Unable to get Product Key", [this](const auto& value) {
        ExchangeWindows(value, m_Windows);
        value("DataElements", m_nDataElements);
        value("RestartWindows", m_bRestartWindows);
        value("AuxEnable", m_bAuxEnable);
        ExchangeTapeDrives(value);
        ExchangeSerialInput(value, m_SerialIn);
        ExchangeSerialOutput(value, m_SerialOut);
        ExchangeTestBoxPort(value, m_nSerialTBPort);
    });
    if (!read)
        return ReadResult::Failed;
    if (m_nDataElements < 1)
        m_nDataElements = kDefaultDataElements;
    CreateWorkingFolders();
    if (!ConfirmTapeDrives(host))
        return ReadResult::ReadAgain;
    if (!ReadQuarvelLayoutFromIniFile())
        return ReadResult::Failed;
    // A missing or damaged catalogue leaves the pass-through entries; it never stops the start.
    static_cast<void>(ReadFilterCatalogue());
    return ReadResult::Done;
}

void CInitInfo::CreateWorkingFolders()
{
    // A working folder that cannot be made fails the first file written into it, which reports it.
    static_cast<void>(CreateMyDirectory(GetTempComFolder()));
    if (std::exchange(m_notSavedFolderChosen, true))
        return;
    SetDataNotSavedSubFolder("");
    static_cast<void>(CreateMyDirectory(GetDataNotSavedFolder()));
    if (m_bTapeDisabled)
        return;
    // Records that never reached the tape are kept apart run by run.
    SetDataNotSavedSubFolder(FormatTime("Not saved %b %d %Y %H_%M_%S", Clock::Local().fields));
    // Records that wait for the tape fail to be kept in a folder that cannot be made, and that failure is reported.
    static_cast<void>(CreateMyDirectory(GetDataNotSavedFolder()));
}

bool CInitInfo::GetWindowInfo()
{
    return SettingsExchange::Read("GetWindowInfo -- Unable to create Product Key",
                                  [this](const auto& value) { ExchangeWindows(value, m_Windows); });
}

bool CInitInfo::StoreWindowInfo()
{
    return SettingsExchange::Store("StoreWindowInfo -- Unable to create Product Key",
                                   "StoreWindowInfo -- Unable to Store values on Product Key",
                                   [this](const auto& value) { ExchangeWindows(value, m_Windows); });
}

bool CInitInfo::ReadQuarvelLayoutFromIniFile()
{
    if (m_bWireless)
        m_Tuning = NetworkTuningParams(m_bWireless);
    return SettingsExchange::Read("ReadQuarvelLayoutFromIniFile - Unable to read Product Key",
                                  [this](const auto& value) { ExchangeLayout(value, *this); });
}

bool CInitInfo::WriteQuarvelLayoutToIniFile()
{
    return m_bNoBoards ||
           SettingsExchange::Store("WriteQuarvelLayoutToIniFile - Unable to create Product Key",
                                   "WriteQuarvelLayoutToIniFile -- Unable to Store values on Product Key",
                                   [this](const auto& value) { ExchangeLayout(value, *this); });
}

bool CInitInfo::WriteNetworkParameterToIniFile()
{
    return SettingsExchange::Store("WriteNetworkParameterToIniFile - Unable to create Product Key",
                                   "WriteNetworkParameterToIniFile - Unable to Store values on Product Key",
                                   [this](const auto& value) { ExchangeTuning(value, m_Tuning); });
}

bool CInitInfo::StoreAcq()
{
    return SettingsExchange::Store("StoreAcq -- Unable to create Product Key",
                                   "StoreAcq -- Unable to Store values on Product Key",
                                   [this](const auto& value) { value("AuxEnable", m_bAuxEnable); }) &&
           WriteQuarvelLayoutToIniFile();
}

bool CInitInfo::DeleteProductKey()
{
    return ::DeleteProductKey();
}

bool CInitInfo::ConfigureInputSerial(const std::function<bool(SerialInputSettings&)>& dialog)
{
    if (!Edit(m_SerialIn, dialog))
        return false;
    const bool stored =
        SettingsExchange::Store("ConfigureInputSerial - Unable to create Product Key",
                                "ConfigureInputSerial - Error loading Serial input information to registry",
                                [this](const auto& value) { ExchangeSerialInput(value, m_SerialIn); });
    if (!stored)
        m_SerialIn.SwitchOff();
    return stored;
}

bool CInitInfo::ConfigureOutputSerial(const std::function<bool(SerialOutputSettings&)>& dialog)
{
    if (!Edit(m_SerialOut, dialog))
        return false;
    const bool stored =
        SettingsExchange::Store("ConfigureOutputSerial - Unable to create Product Key",
                                "ConfigureOutputSerial - Error loading Serial output information to registry",
                                [this](const auto& value) { ExchangeSerialOutput(value, m_SerialOut); });
    if (!stored)
        m_SerialOut.m_bEnable = false;
    return stored;
}

bool CInitInfo::ConfigureTestBoxSerial(const std::function<bool(int& port)>& dialog)
{
    return Edit(m_nSerialTBPort, dialog) &&
           SettingsExchange::Store("ConfigureTestBoxSerial - Unable to create Product Key",
                                   "ConfigureTestBoxSerial - Error loading Test Box Serial information to registry",
                                   [this](const auto& value) { ExchangeTestBoxPort(value, m_nSerialTBPort); });
}
