// The configuration as readable lines, for the system log and the system information report. People search their
// logs for these texts, so they keep their spelling.
#include "core/files/folders.h"
#include "core/logging/line_writer.h"
#include "model/config/init_info.h"

#include <algorithm>

namespace {

// Prints one line a call, handing the line end to the format's last "%s".
class Printer {
public:
    Printer(const LineWriter& write, std::string_view end) : m_write(write), m_end(end) {}

    template <class... Args>
    void operator()(const char* format, const Args&... args) const
    {
        m_write(format, args..., m_end);
    }

    void Blank() const { (*this)("%s"); }

    void Heading(std::string_view title) const
    {
        (*this)("%s%s", title);
        (*this)("%s%s", std::string(title.size(), '-'));
    }

    void Switch(std::string_view name, bool on) const { (*this)(on ? "%s Enable%s" : "%s Disable%s", name); }
    void Shown(std::string_view name, bool shown) const { (*this)(shown ? "Show %s%s" : "Hide %s%s", name); }

private:
    const LineWriter& m_write;
    std::string_view m_end;
};

void DumpTuning(const Printer& print, const NetworkTuningParams& tuning)
{
    print("Network Speed In KB/Sec %d%s", tuning.m_nNetworkSpeedInKbPerSec);
    print("Upload Network Speed In KB/Sec %d%s", tuning.m_nUploadNetworkSpeedInKbPerSec);
    print("Routing Delay In MSec %d%s", tuning.m_nRoutingDelayInMSec);
    print("Line Delay In MSec %d%s", tuning.m_nLineDelayInMSec);
    print("Tx Ack Time Out In MSec %d%s", tuning.m_nTxAckTimeOutInMSec);
    print("Ethernet Type %d%s", tuning.m_nEthernetType);
    print("Max Retry Tx Ether Packet %d%s", tuning.m_nDRSocketMaxRetryTxEtherPacket);
    print("Max Retry Tx Socket Packet %d%s", tuning.m_nVQPacketMaxRetryTxSocketPacket);
    print("Max Retry Tx VQ Packet %d%s", tuning.m_nVQPacketMaxRetryTxVQPacket);
    print("Quarvel Lost Link Reset Time Out In Sec %d%s", tuning.m_nQuarvelLostLinkResetTimeOutInSec);
}

// The channel counter runs on from line to line.
void DumpLine(const Printer& print, const CInitInfo& config, int number, int& channel)
{
    const CBrenloSegment& line = config.m_Lines[number - 1];
    print.Blank();
    print.Heading(fmt::sprintf("Line %2d", number));
    print("Line %d Total Quarvels %d%s", number, line.m_nNumQuarvels);
    print("Line %d Total Acquisition Quarvels %d%s", number, line.m_nNumSlaves);
    print("Line %d Total Channels %d%s", number, line.m_nNumChannels);
    print(line.m_bBrenlosReversed ? "Brenlos Reversed In Line %d%s" : "Brenlos Not Reversed In Line %d%s", number);
    print(line.m_bLinesReversed ? "Lines %d Reversed%s" : "Line %d Not Reversed%s", number);
    print("Line %d NIC Device Name %s%s", number, line.m_strEtherDeviceName);
    print("Line %d NIC Address %s%s", number, FormatMacAddress(line.m_EtherAddress));
    for (int index = 0; index < config.GetNumBoardsOnLine(number - 1); ++index) {
        const CQuarvel& board = line.m_Boards[index];
        print(board.m_bRepeater ? "Line %d Board %d Configured as Repeater %s"
                                : "Line %d Board %d Configured as Seismic Unit%s",
              number, index + 1);
        for (const bool available : board.m_bChannelAvailable)
            print(available ? "Line %d Board %d Channel %3d Available %s"
                            : "Line %d Board %d Channel %3d Not Available %s",
                  number, index + 1, ++channel);
    }
    print.Blank();
}

void DumpLayout(const Printer& print, const CInitInfo& config)
{
    print.Heading("Lines & Boards & Channels Configuration:");
    print("Total Quarvel Lines %d%s", config.m_nNumQuarvelLines);
    print("Total Brenlos %d%s", config.m_nNumBrenlos);
    print("Total Quarvels %d%s", config.m_nNumQuarvels);
    print("Limit Number Of Quarvels Per Lines To %d%s", config.m_nUserSetMaxQuarvelsPerLines);
    print("Limit Number Of Lines To %d%s", config.m_nUserSetMaxlines);
    DumpTuning(print, config.m_Tuning);
    print.Switch("Network Link Pulse Detection", config.m_bUseNetLinkDetection);
    print.Switch("Link Speed Detection", config.m_bUseLinkSpeedDetection);
    print("Number Of Acquisition Board %d%s", config.m_nNumSlaves);
    print("Number Of Channels %d%s", config.m_nNumChannels);
    print.Switch("Router", config.m_bEnableRouter);
    print(config.m_bGeometryChanged ? "Geometry Changed %s" : "Geometry Identical%s");
    print(config.m_bEnableChannelMapping ? "Channel Mapping Enable%s" : "Channel Mapping Disable %s");
    print(config.m_bEnableAdvancedChannelMap ? "Use Advanced Channel Mapping Instead Of Basic Mapping%s"
                                             : "Use Basic Mapping Instead Of Advanced Channel Mapping%s");
    for (int line = 1, channel = 0; line <= config.GetNumLines(); ++line)
        DumpLine(print, config, line, channel);

    print.Heading("Channel Mapping:");
    for (int channel = 1; channel <= config.GetTotalChannels(); ++channel)
        print("Channel %4d Mapped To Trace %4d %s", channel, config.GetPositionOfBoardChannel(channel));
    print.Blank();
}

void DumpTapeDrives(const Printer& print, const TapeSettings& tape)
{
    print.Heading("Tapes Dives Configuration");
    print("Total Tape Drives %d%s", tape.m_nDrives);
    print(tape.m_bCheckTapes ? "Check For New Tapes%s" : "Do Not Check For New Tapes%s");
    print.Switch("Dual Tape Write", tape.m_bDualTapeWriteEnabled);
    print.Shown("Tape Toolbar", tape.m_bShowTapeStatus);
    print("Tape Drive Switching Delay %d Sec%s", tape.m_nDriveSwitchingDelayInSec);
    for (int drive = 1; drive <= std::min(tape.m_nDrives, kMaxTapeDrives); ++drive) {
        const TapeDriveSlot& slot = tape.m_Slots[drive - 1];
        print("Drive %d Adapter Id %d%s", drive, slot.m_nAdapter);
        print("Drive %d Scsi Id %d%s", drive, slot.m_nScsiId);
        print("Drive %d Size %d%s", drive, slot.m_nDriveSize);
        print("Drive %d Vendor %s%s", drive, slot.m_strVendor);
        print("Drive %d Product %sd%s", drive, slot.m_strProduct);
    }
    print.Blank();
}

void DumpPort(const Printer& print, std::string_view name, const SerialPortSettings& port)
{
    print.Switch(name, port.m_bEnable);
    print("%s On Port COM%d%s", name, port.m_nPort + 1LL);
    print("Baud Rate %d%s", kBaudRates[std::clamp<int>(port.m_nBaudRateNdx, 0, kBaudRates.size() - 1)]);
    print("Parity %d%s", port.m_nParity);
    print("Stop Bit %d%s", port.m_nStopBit);
    print("Byte Size %d%s", port.m_nByteSize);
}

void DumpStoredStringTypes(const Printer& print, int types)
{
    using Input = SerialInputSettings;
    constexpr std::pair<int, const char*> kTypes[]{{Input::kStoreGpgga, "GPGGA"},
                                                   {Input::kStoreGprmc, "GPRMC"},
                                                   {Input::kStoreGpgll, "GPGLL"},
                                                   {Input::kStorePtnlggk, "PTNLGGK"},
                                                   {Input::kStoreGpzda, "GPZDA"}};
    for (const auto& [bit, name] : kTypes) {
        if (types & bit)
            print("Store %s strings%s", name);
    }
    if (types <= 0)
        print(types < 0 ? "Store OTHER strings%s" : "Store no strings%s");
}

void DumpSerialPorts(const Printer& print, const CInitInfo& config)
{
    const SerialInputSettings& input = config.m_SerialIn;
    print.Heading("RS232 Configuration");
    DumpPort(print, "Serial Input", input);
    print("External Block Size Option %d%s", input.m_nExtBlkSzOpt);
    print("External Block Size %d%s", input.m_nExtBlkSz);
    print("Time Window %g%s", input.m_dTimeWindow * 1000.0);
    print(input.m_bCompareShotAndFileId ? "Compare Shot And File Id%s" : "Do Not Compare Shot And File Id%s");
    print("Nav Column For Shot Id %d%s", input.m_nNavColumnForShotId);
    print("String Terminator %d%s", input.m_nStringTerminator);
    print(input.m_bEnableDurantCounter ? "Durant Counter Enable%s" : "Enable Durant Counter Disable%s");
    print(input.m_bUseGpsTime ? "Use Gps Time %s" : "Use PC Time %s");
    DumpStoredStringTypes(print, input.m_nStringTypeToStore);
    print(input.m_bAlarmBox ? "Use Serial Alarm Box%s" : "Do Not Use Serial Alarm Box%s");
    print.Blank();
    DumpPort(print, "Serial Output", config.m_SerialOut);
    print("Serial Output Format %d%s", config.m_SerialOut.m_nOutputFormat);
    print("Serial Test Box On Port COM%d%s", config.m_nSerialTBPort + 1LL);
    print.Blank();
}

void DumpMiscInfo(const Printer& print, const CInitInfo& config)
{
    print.Heading("Misc Info:");
    if (config.m_bAuxEnable)
        print("Aux Channel Enable%s");
    print("Base Length %d%s", config.m_nBaseLen);
    print("Max Acquisition Length %d%s", config.m_nMaxAcqLen);
    print("Number Of Data Buffer %d%s", config.m_nDataElements);
    print("Watch Directory %s%s", GetTempComFolder());
    print("Disk File Directory %s%s", GetDataNotSavedFolder());
    print.Blank();
}

void DumpWindows(const Printer& print, const CInitInfo& config)
{
    const WindowVisibility& windows = config.m_Windows;
    print.Blank();
    print.Shown("Tape Toolbar", config.m_Tape.m_bShowTapeStatus);
    print.Shown("Geometry Toolbar", windows.m_bShowGeometryToolBar);
    print.Shown("Log Window", windows.m_bShowLogWnd);
    print.Shown("Shot Window", windows.m_bShowShotWnd);
    print.Shown("Noise Monitor Window", windows.m_bShowNoiseMonitorWnd);
    print.Shown("Trigger Window", windows.m_bShowTriggerWnd);
    print.Shown("Spectra Window", windows.m_bShowSpectraWnd);
    for (int number = 0; const bool shown : windows.m_bShowGatherWnd)
        print.Shown("Gather Window " + std::to_string(++number), shown);
    print.Shown("Noise Window", windows.m_bShowNoiseWnd);
    print.Shown("Pilot Window", windows.m_bShowPilotWnd);
    print.Blank();
}

} // namespace

void CInitInfo::DumpRegistryConfiguration(const LineWriter& write, std::string_view end) const
{
    const Printer print(write, end);
    print.Heading("REGISTRY CONFIGURATION:");
    print.Blank();
    DumpLayout(print, *this);
    DumpTapeDrives(print, m_Tape);
    DumpSerialPorts(print, *this);
    DumpMiscInfo(print, *this);
    DumpWindows(print, *this);
    print.Blank();
    print.Blank();
}
