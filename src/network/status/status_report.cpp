#include "network/status/status_report.h"

#include "core/logging/line_writer.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "network/boards/board_records.h"

namespace {

// Versions of the boards' programs from which they report a field.
constexpr FirmwareVersion kFlashTableLoader{3, 3};
constexpr FirmwareVersion kUpdateCountLoader{3, 4}; // above
constexpr FirmwareVersion kLongDistanceLoader{2, 714};
constexpr FirmwareVersion kLongDistanceProgram{2, 814};
constexpr FirmwareVersion kReadyFlagProgram{2, 831}; // above
constexpr FirmwareVersion kGainCodesProgram{2, 828}; // above
constexpr FirmwareVersion kTuningProgram{2, 826};    // above
constexpr FirmwareVersion kTuningLoader{2, 723};     // above
constexpr FirmwareVersion kFirstSeismicProgram{2, 1};

// The two layouts of the same lines: the report's for a file, the dialog's for its columns. Each ends before its
// line end.
struct Layout {
    const char* battery;
    const char* link[2];
    const char* noFlashTable;
    const char* autoPowerUp[2]; // enabled, disabled
    const char* programName;
    const char* programVersion;
    const char* loaderVersion;
    const char* hardwareVersion;
    const char* loaderUpdates;
    const char* tableUpdates;
    const char* position;
    const char* codeMemory;
    const char* dataMemory;
    const char* maxSensitivity;
    const char* gainsCapable;
    const char* ready[2]; // ready, not ready
    const char* running[7];
    const char* selected[7]; // acquisition, record and pilot length, sample rate, delay, sensitivity, hold-off
    const char* selectedFullSensitivity;
    const char* filter[2][2]; // running, selected
    const char* selectedPolarity;
    const char* tuning[10];
};

constexpr Layout kReport{
    .battery = "Battery Voltage:\t\t\t\t%.1f V",
    .link = {"Ethernet 1 Link:\t\t\t\t%s", "Ethernet 2 Link:\t\t\t\t%s"},
    .noFlashTable = "Loader Firmware Version Earlier than 3.003 Does Not Support Veduv Table",
    .autoPowerUp = {"Auto Powerup Neighbor Enable", "Auto Powerup Neighbor Disable"},
    .programName = "Acquisition Board Software Name:\t\t%s",
    .programVersion = "Acquisition Board Software Version:\t\t%u.%u",
    .loaderVersion = "Loader Software Version:\t\t\t%u.%u",
    .hardwareVersion = "Hardware Version:\t\t\t\t%u",
    .loaderUpdates = "Veduv Loader Update Count:\t\t\t%u",
    .tableUpdates = "Veduv Table Update Count:\t\t\t%u",
    .position = "Acquisition Board Position:\t\t\t%s",
    .codeMemory = "External Memory Code Size:\t\t\t%u x 48 bits",
    .dataMemory = "External Memory Data Size:\t\t\t%u x 32 bits",
    .maxSensitivity = "Maximum Trigger Sensitivity:\t\t\t%u",
    .gainsCapable = "Preamp Gain Option Capable:\t\t\t%0.fdb, %0.fdb, %0.fdb, %0.fdb",
    .ready = {"Acquisition Board Ready For Trigger", "Acquisition Board Not Ready For Trigger"},
    .running = {"Running Acquisition Len:\t\t\t%d", "Running Record Len:\t\t\t\t%d", "Running Pilot Len:\t\t\t\t%d",
                "Running Sample Rate in HZ:\t\t\t%1.1f", "Running Trigger Delay:\t\t\t\t%.3fs",
                "Running Trigger Sensitivity:\t\t\t%d", "Running Trigger Holdoff Time:\t\t\t%.3fs"},
    .selected = {"Selected Acquisition Len:\t\t\t%d", "Selected Record Len:\t\t\t\t%d", "Selected Pilot Len:\t\t\t\t%d",
                 "Selected Sample Rate in HZ:\t\t\t%1.1f", "Selected Trigger Delay:\t\t\t\t%.3fs",
                 "Selected Trigger Sensitivity:\t\t\t%d", "Selected Trigger Holdoff Time:\t\t\t%.3fs"},
    .selectedFullSensitivity = "Selected Trigger Sensitivity:\t\t\t100",
    .filter = {{"Running Filter 1 Coefficients:\t\t\t%f, ", "Selected Filter 1 Coefficients:\t\t\t%f, "},
               {"Running Filter 2 Coefficients:\t\t\t%f, ", "Selected Filter 2 Coefficients:\t\t\t%f, "}},
    .selectedPolarity = "Selected Stack Polarity:\t\t\t%d",
    .tuning = {"Average Network Speed (Kb/s):\t\t\t%d", "Quarvel Network Routing Delay (ms):\t\t%d",
               "Network Line Delay (ms):\t\t\t%d", "Transmit Ack Time Out (ms):\t\t\t%d",
               "Custom Length Field Packet:\t\t\t%d", "Max Retry Transmit Ethernet Packet:\t\t%d",
               "Max Retry Transmit Seismic Protocol Packet:\t%d", "Max Retry Transmit Seismic Command:\t\t%d",
               "Quarvel Lost Link Reset Time Out (Sec):\t%d", "Average Upload Speed (Kb/s):\t\t\t%d"},
};

constexpr Layout kDialog{
    .battery = "Battery Voltage:\t\t\t\t\t%.1f V",
    .link = {"Ethernet 1 Link:\t\t\t\t\t%s", "Ethernet 2 Link:\t\t\t\t\t%s"},
    .noFlashTable = "Loader Firmware Version Earlier than 3.003 does Not Support flash table",
    .autoPowerUp = {"Auto Powerup Neighbor:\t\t\t\tEnable", "Auto Powerup Neighbor:\t\t\t\tDisable"},
    .programName = "Acquisition Board Software Name:\t\t\t%s",
    .programVersion = "Acquisition Board Software Version:\t\t\t%u.%u",
    .loaderVersion = "Loader Software Version:\t\t\t\t%u.%u",
    .hardwareVersion = "Hardware Version:\t\t\t\t\t%u",
    .loaderUpdates = "Veduv Loader Update Count:\t\t\t\t%u",
    .tableUpdates = "Veduv Table Update Count:\t\t\t\t%u",
    .position = "Acquisition Board Position:\t\t\t\t%s",
    .codeMemory = "External Memory Code Size:\t\t\t\t%u x 48 bits",
    .dataMemory = "External Memory Data Size:\t\t\t\t%u x 32 bits",
    .maxSensitivity = "Maximum Trigger Sensitivity:\t\t\t\t%u",
    .gainsCapable = "Preamp Gain Option Capable:\t\t\t\t%0.fdb, %0.fdb, %0.fdb, %0.fdb",
    .ready = {"Acquisition Board Ready for trigger", "Acquisition Board Not Ready for trigger"},
    .running = {"Running Acquisition Len:\t\t\t\t%d", "Running Record Len:\t\t\t\t%d", "Running Pilot Len:\t\t\t\t\t%d",
                "Running Sample Rate in HZ:\t\t\t\t%1.1f", "Running Trigger Delay:\t\t\t\t%.3fs",
                "Running Trigger Sensitivity:\t\t\t\t%d", "Running Trigger Holdoff Time:\t\t\t\t%.3fs"},
    .selected = {"Selected Acquisition Len:\t\t\t\t%d", "Selected Record Len:\t\t\t\t%d",
                 "Selected Pilot Len:\t\t\t\t\t%d", "Selected Sample Rate in HZ:\t\t\t\t%1.1f",
                 "Selected Trigger Delay:\t\t\t\t%.3fs", "Selected Trigger Sensitivity:\t\t\t\t%d",
                 "Selected Trigger Holdoff Time:\t\t\t%.3fs"},
    .selectedFullSensitivity = "Selected Trigger Sensitivity:\t\t\t\t100",
    .filter = {{"Running Filter 1 Coefficients:\t\t\t\t%f, ", "Selected Filter 1 Coefficients:\t\t\t\t%f, "},
               {"Running Filter 2 Coefficients:\t\t\t\t%f, ", "Selected Filter 2 Coefficients:\t\t\t\t%f, "}},
    .selectedPolarity = "Selected Stack Polarity:\t\t\t\t%d",
    .tuning = {"Average Network Speed (Kb/s):\t\t\t%d", "Quarvel Network Routing Delay (ms):\t\t%d",
               "Network Line Delay (ms):\t\t\t\t%d", "Transmit Ack Time Out (ms):\t\t\t\t%d",
               "Custom Length Field Packet:\t\t\t\t%d", "Max Retry Transmit Ethernet Packet:\t\t\t%d",
               "Max Retry Transmit Seismic Protocol Packet:\t\t%d", "Max Retry Transmit Seismic Command:\t\t\t%d",
               "Quarvel Lost Link Reset Time Out (Sec):\t\t%d", "Average Upload Network Speed (Kb/s):\t\t\t%d"},
};

// The upload speed is the tenth value of the record but is shown second.
constexpr std::array<int, 10> kTuningOrder{0, 9, 2, 1, 3, 4, 5, 6, 7, 8};

const char* BoardModeText(std::int32_t code)
{
    static constexpr std::array<const char*, 6> kTexts{"Replace,No Correlation",       "Stack,No Correlation",
                                                       "Stack,No Correlation,Preview", "No Stack, Correlation",
                                                       "Correlate Then Stack",         "Stack Then Correlate"};
    return code >= 0 && code < std::ssize(kTexts) ? kTexts[code] : "Invalide Mode";
}

const char* SurveyModeText(StackMode mode)
{
    static constexpr std::array<const char*, 4> kTexts{"Stack Then Correlate", "Correlate Then Stack",
                                                       "Stack,No Correlation", "Replace,No Correlation"};
    const auto code = static_cast<std::int32_t>(mode);
    return code >= 0 && code < std::ssize(kTexts) ? kTexts[code] : "Invalide Mode";
}

const char* ConnectionText(int port, std::uint32_t direction)
{
    switch (direction) {
    case 0: return "Not Connected";
    case 1:
        return port == 0 ? "OK (Connected in Direction of Controller)"
                         : "BACKWARD (Connected in Direction of Controller)";
    case 2:
        return port == 0 ? "BACKWARD (Connected in Opposite Direction of Controller)"
                         : "OK (Connected in Opposite Direction of Controller)";
    default: return "Connection direction not defined";
    }
}

const char* PositionText(BoardPosition position)
{
    switch (position) {
    case BoardPosition::Middle: return "Middle Board in Seismograph Box";
    case BoardPosition::Last: return "Last Board in Seismograph Box";
    case BoardPosition::First: return "First Board in Seismograph Box";
    case BoardPosition::Only: return "First and Last Board in Seismograph Box(Only one Board)";
    }
    return "Invalid Jumper Position";
}

int GainDb(std::int32_t code)
{
    return code >= 0 && code <= 3 ? code * 12 : -1;
}

bool HasChannels(const CInitInfo& config, int line, int board)
{
    return config.m_Lines[line].m_Boards[board].m_nChannels > 0;
}

bool IsUnloaded(const BoardInfo& info)
{
    return info.hasReset || info.programVersion < kFirstSeismicProgram;
}

// Lines written through `put`, which adds the line end.
class Lines {
public:
    explicit Lines(std::function<void(const std::string&)> put) : m_put(std::move(put)) {}

    void operator()(const char* format, const auto&... args) const { m_put(fmt::sprintf(format, args...)); }

private:
    std::function<void(const std::string&)> m_put;
};

std::string Coefficients(const char* first, const FilterCoefficients& values)
{
    std::string text = fmt::sprintf(first, values[0]);
    for (int i = 1; i < kNumFilterCoefficients; ++i)
        text += fmt::sprintf(i + 1 < kNumFilterCoefficients ? "%f, " : "%f", values[i]);
    return text;
}

// The lines that the report and the dialog share, from the battery to the network tuning.
void PutBoardLines(const ReportSources& sources, const Layout& layout, const Lines& put, int line, int board,
                   const StatusPageOptions* dialog)
{
    const CInitInfo& config = *sources.config;
    const CParams& params = *sources.params;
    const BoardInfo info = sources.records->Info(line, board);
    const auto bit = [&](std::uint32_t mask) { return (info.hardwareConfiguration & mask) != 0; };

    put(layout.battery, info.batteryVoltage);
    put("Ethernet1 Connection:\t\t\t\t%s", ConnectionText(0, info.connectionDirection[0]));
    put("Ethernet2 Connection:\t\t\t\t%s", ConnectionText(1, info.connectionDirection[1]));
    for (int port = 0; port < 2; ++port)
        put(layout.link[port], info.linkDetected[port] ? "Ethernet Link Detected" : "No Ethernet Link");

    if (info.loaderVersion < kFlashTableLoader)
        put(layout.noFlashTable);
    else {
        put(bit(BoardInfo::kFlashTableInUse) ? "Veduv Table:\t\t\t\t\tIn Use"
                                             : "Veduv Table:\t\t\t\t\tNot Used. Use Default Values");
        put(bit(BoardInfo::kVqBoxCase) ? "Case Type:\t\t\t\t\tVQ Box" : "Case Type:\t\t\t\t\tBrenlo Box");
        put(layout.autoPowerUp[bit(BoardInfo::kAutomaticPowerUp) ? 0 : 1]);
    }
    if (bit(BoardInfo::kLongDistanceJumper)) {
        if (info.loaderVersion < kLongDistanceLoader)
            put("Loader Firmware Version Does Not Support Long Distance Ethernet");
        if (info.programVersion < kLongDistanceProgram)
            put("Acquisition Firmware Version Does Not Support Long Distance Ethernet");
    }
    put("Long Distance Ethernet Jumper:\t\t\t%s", bit(BoardInfo::kLongDistanceJumper) ? "Set" : "Not Set");
    if (const int used = params.m_iCurrentHardDiskFullInPercent; used >= 0)
        put("Current Data Drive Space Used:\t\t\t%d%%", used);
    if (!info.hasReset)
        put("Master Trigger:\t\t\t\t\t%s", info.masterTrigger == 1   ? "Master Trigger"
                                           : info.masterTrigger == 0 ? "Not Master Trigger"
                                                                     : "Not Defined");

    if (info.programName.empty())
        put("Version undefined!!!");
    put(layout.programName, info.programName);
    put(layout.programVersion, info.programVersion.major, info.programVersion.minor);
    put("Loader Software Name:\t\t\t\t%s", info.loaderName);
    put(layout.loaderVersion, info.loaderVersion.major, info.loaderVersion.minor);
    put(layout.hardwareVersion, info.hardwareVersion);
    if (info.loaderVersion > kUpdateCountLoader) {
        put(layout.loaderUpdates, info.flashLoaderUpdates);
        put(layout.tableUpdates, info.flashTableUpdates);
    }
    put("Network Card:\t\t\t\t\t%s", sources.cardDescription ? sources.cardDescription(line) : std::string());
    put("Quarvel ID:\t\t\t\t\t%d", info.boardId);
    const MacAddress& id = info.controllerId;
    put("Controller ID:\t\t\t\t\t%.2x%.2x%.2x%.2x%.2x%.2x", id[0], id[1], id[2], id[3], id[4], id[5]);
    put(layout.position, PositionText(info.position));

    if (dialog) {
        put(bit(BoardInfo::kOscillatorTestBoard) ? "Internal Oscillator Test Board:\t\t\t\tInstalled"
                                                 : "Internal Oscillator Test Board:\t\t\t\tNot Installed");
        if (dialog->debugLevel >= 1)
            put("HardwareConfigBitArray:\t\t\t\t%x", info.hardwareConfiguration);
    } else
        put("HardwareConfigBitArray:\t\t\t\t%x", info.hardwareConfiguration);
    put(layout.codeMemory, info.codeMemorySize);
    put(layout.dataMemory, info.dataMemorySize);
    put("Number of Channels:\t\t\t\t%u", info.numChannels);
    put(layout.maxSensitivity, info.maxTriggerSensitivity);
    put("Maximum Sample Rate:\t\t\t\t%0.f", info.maxSampleRate);
    put("Maximum Amplitude:\t\t\t\t%fV", info.maxAmplitude);
    const auto& gains = info.preampGainsDb;
    put(layout.gainsCapable, gains[0], gains[1], gains[2], gains[3]);
    for (int half = 0; half < 2; ++half) {
        std::string offered;
        for (int k = 0; k < 4; ++k)
            if (info.gainAvailable[half][k])
                offered += fmt::sprintf("%0.fdb ", gains[k]);
        put(half == 0 ? "Preamp Gain Option Available for channel 1 to 4:%s"
                      : "Preamp Gain Option Available for channel 5 to 8:%s",
            offered);
    }

    if (!info.hasReset) {
        const RunningParameters& running = info.running;
        if (info.programVersion > kReadyFlagProgram)
            put(layout.ready[running.readyForTrigger ? 0 : 1]);
        const float rate = params.GetSampleRateHzForIndex(params.m_nSRateNdx);
        put(layout.running[0], running.acquisitionLength);
        put(layout.selected[0], params.m_nAcqLen);
        put(layout.running[1], running.recordLength);
        put(layout.selected[1], params.m_nRecordLen);
        put(layout.running[2], running.pilotLength);
        put(layout.selected[2], params.m_nPilotLen);
        put(layout.running[3], running.sampleRateHz);
        put(layout.selected[3], rate);
        put(layout.running[4], running.triggerDelayMs / 1000.0);
        put(layout.selected[4], params.m_nDelay / 1000.0);
        put(layout.running[5], running.triggerSensitivity);
        if (params.m_triggerMode == TriggerMode::Auto)
            put(layout.selectedFullSensitivity);
        else
            put(layout.selected[5], params.m_nTriggerSensitivity);
        put(layout.running[6], running.triggerHoldoff / 100.0);
        put(layout.selected[6], params.m_iTriggerHoldoff / 100.0);
        const std::array filterIndex{params.m_nFilt1Ndx, params.m_nFilt2Ndx};
        for (int filter = 0; filter < 2; ++filter) {
            FilterCoefficients selected{};
            for (int i = 0; i < kNumFilterCoefficients; ++i)
                selected[i] = config.GetFilterCoefficient(filterIndex[filter], params.m_nSRateNdx, i);
            put("%s", Coefficients(layout.filter[filter][0], running.filters[filter]));
            put("%s", Coefficients(layout.filter[filter][1], selected));
        }
        put("Running Stacking and Correlation Mode:\t\t%s", BoardModeText(running.stackMode));
        put("Selected Stacking and Correlation Mode:\t\t%s", SurveyModeText(params.m_nClateMode));
        put("Running Stack Polarity:\t\t\t\t%d", running.stackPolarity);
        put(layout.selectedPolarity, params.m_bStackPolarityPositive ? 1 : 0);
        if (info.programVersion > kGainCodesProgram) {
            std::string text = fmt::sprintf("Running Preamp gain:\t\t\t\t%d, ", GainDb(info.runningGainCodes[0]));
            for (int channel = 1; channel < kChannelsPerBoard; ++channel)
                text += fmt::sprintf(channel + 1 < kChannelsPerBoard ? "%d, " : "%d",
                                     GainDb(info.runningGainCodes[channel]));
            put("%s", text);
        }
    }

    if ((!info.hasReset && info.programVersion > kTuningProgram) ||
        (info.hasReset && info.loaderVersion > kTuningLoader))
        for (int field : kTuningOrder)
            put(layout.tuning[field], info.tuning.*kNetworkTuningFields[field].member);
}

// The eighteen counters of one Ethernet port, the two 64-bit ones in two words.
struct Counter {
    const char* name;
    std::uint32_t high;
    std::uint32_t low;
    bool wide;
};

std::array<Counter, 18> Counters(const EthernetStatistics& s)
{
    return {{{"tx_packets", 0, s.txPackets, false},
             {"tx_bytes", s.txBytesHigh, s.txBytesLow, true},
             {"tx_errors", 0, s.txErrors, false},
             {"tx_carrier_errors", 0, s.txCarrierErrors, false},
             {"tx_heartbeat_errors", 0, s.txHeartbeatErrors, false},
             {"tx_window_errors", 0, s.txWindowErrors, false},
             {"tx_aborted_errors", 0, s.txAbortedErrors, false},
             {"rx_missed_errors", 0, s.rxMissedErrors, false},
             {"collisions", 0, s.collisions, false},
             {"rx_packets", 0, s.rxPackets, false},
             {"rx_bytes", s.rxBytesHigh, s.rxBytesLow, true},
             {"rx_errors", 0, s.rxErrors, false},
             {"rx_Runt_errors", 0, s.rxRuntErrors, false},
             {"rx_Extradata_errors", 0, s.rxExtraDataErrors, false},
             {"rx_align_errors", 0, s.rxAlignErrors, false},
             {"rx_crc_errors", 0, s.rxCrcErrors, false},
             {"rx_frame_errors", 0, s.rxFrameErrors, false},
             {"send_underrun", 0, s.sendUnderrun, false}}};
}

// The tabs after a counter's name, which the report and the dialog set differently.
std::string CounterTabs(const std::string_view name, bool dialog)
{
    static constexpr std::array<std::string_view, 5> kLongNames{
        "tx_carrier_errors", "tx_heartbeat_errors", "tx_window_errors", "tx_aborted_errors", "rx_missed_errors"};
    static constexpr std::array<std::string_view, 4> kLongRxNames{"rx_Runt_errors", "rx_Extradata_errors",
                                                                  "rx_align_errors", "rx_frame_errors"};
    if (name == "rx_crc_errors" || name == "send_underrun")
        return "\t\t\t\t";
    const bool longName = std::ranges::find(kLongNames, name) != kLongNames.end() ||
                          std::ranges::find(kLongRxNames, name) != kLongRxNames.end();
    return std::string((longName ? 3 : 4) + (dialog ? 1 : 0), '\t');
}

void PutEthernetCounters(const Lines& put, const BoardInfo& info, bool dialog, bool nonZeroOnly)
{
    for (int port = 0; port < 2; ++port)
        for (const Counter& counter : Counters(info.ethernet[port])) {
            if (nonZeroOnly && counter.high == 0 && counter.low == 0)
                continue;
            const std::string label =
                fmt::sprintf("Ether %d :%s%s", port + 1, counter.name, CounterTabs(counter.name, dialog));
            if (counter.wide && counter.high != 0)
                put("%s%u%010u", label, counter.high, counter.low);
            else
                put("%s%u", label, counter.low);
        }
}

std::uint32_t ByteOf(std::uint32_t word, int byte)
{
    return (word >> (8 * byte)) & 0xFF;
}

void PutReportPortCounters(const Lines& put, const BoardInfo& info)
{
    static constexpr std::array<const char*, 3> kGroups{"m_W32Bad_B3Address_B2Proto_B1Len_B0NotForMe",
                                                        "m_W32Bad_B3NoRx_B2Ack_B1SameId_B0GreaterId",
                                                        "m_W32_B3NoResponse_B2TxBidErr_B1TxFail_B0RetryTxSocket"};
    for (int number = 0; number < std::ssize(info.ports); ++number) {
        const SocketPortStatistics& port = info.ports[number];
        const auto count = [&](const char* format, std::uint32_t value) {
            if (value != 0)
                put(format, number, value);
        };
        count("Port %d :m_uiBadCmdCount\t\t\t\t%d", port.m_uiBadCmdCount);
        count("Port %d :m_uiBadForwardCount\t\t\t\t%d", port.m_uiBadForwardCount);
        const std::array groups{port.m_W32Bad_B3Address_B2Proto_B1Len_B0NotForMe,
                                port.m_W32Bad_B3NoRx_B2Ack_B1SameId_B0GreaterId,
                                port.m_W32_B3NoResponse_B2TxBidErr_B1TxFail_B0RetryTxSocket};
        for (int group = 0; group < 3; ++group)
            for (int byte = 0; byte < 4; ++byte)
                if (const std::uint32_t value = ByteOf(groups[group], byte); value != 0)
                    put("Port %d :%s.byte%d\t%d", number, kGroups[group], byte, value);
        count("Port %d :m_uiGoodCmdCount\t\t\t%d", port.m_uiGoodCmdCount);
        count("Port %d :m_uiGoodForwardCount\t\t\t%d", port.m_uiGoodForwardCount);
        count("Port %d :m_uiLoopCount\t\t\t\t%d", port.m_uiLoopCount);
    }
}

void PutDialogPortCounters(const Lines& put, const BoardInfo& info, bool nonZeroOnly)
{
    for (int number = 0; number < std::ssize(info.ports); ++number) {
        const SocketPortStatistics& port = info.ports[number];
        const auto count = [&](const char* format, std::uint32_t value) {
            if (!nonZeroOnly || value != 0)
                put(format, number, value);
        };
        const auto bytes = [&](std::uint32_t word, const std::array<const char*, 4>& formats) {
            for (int i = 0; i < 4; ++i)
                count(formats[i], ByteOf(word, 3 - i));
        };
        count("Port %d :BadCmdCount\t\t\t\t%d", port.m_uiBadCmdCount);
        count("Port %d :BadForwardCount\t\t\t\t%d", port.m_uiBadForwardCount);
        bytes(port.m_W32Bad_B3Address_B2Proto_B1Len_B0NotForMe,
              {"Port %d :BadAddressCount\t\t\t\t%d", "Port %d :BadProtoCount\t\t\t\t%d",
               "Port %d :BadPacketLenCount\t\t\t\t%d", "Port %d :PacketNotForMeCount\t\t\t\t%d"});
        bytes(port.m_W32Bad_B3NoRx_B2Ack_B1SameId_B0GreaterId,
              {"Port %d :NoPacketRxCount\t\t\t\t%d", "Port %d :RxAckCount\t\t\t\t\t%d",
               "Port %d :SameIdCount\t\t\t\t%d", "Port %d :GreaterIdCount\t\t\t\t%d"});
        bytes(port.m_W32_B3NoResponse_B2TxBidErr_B1TxFail_B0RetryTxSocket,
              {"Port %d :NoResponseCount\t\t\t\t%d", "Port %d :TxBidErrCount\t\t\t\t%d",
               "Port %d :TxFailCount\t\t\t\t\t%d", "Port %d :RetryTxSocket\t\t\t\t%d"});
        count("Port %d :GoodCmdCount\t\t\t\t%d", port.m_uiGoodCmdCount);
        count("Port %d :GoodForwardCount\t\t\t\t%d", port.m_uiGoodForwardCount);
        count("Port %d :LoopCount\t\t\t\t\t%d", port.m_uiLoopCount);
    }
}

void PutCycleTimes(const ReportSources& sources, const Lines& put)
{
    const CycleTimes times = sources.cycleTimes ? sources.cycleTimes() : CycleTimes{};
    put("g_iCurrentCycleTimeInMs\t\t\t\t%d", times.current);
    put("g_iMinCycleTimeInMs\t\t\t\t%d", times.min);
    put("g_iMaxCycleTimeInMs\t\t\t\t%d", times.max);
    put("g_iAverageCycleTimeInMs\t\t\t\t%d", times.average);
}

void PutAlarmCounters(const ReportSources& sources, const Lines& put, bool dialog)
{
    const std::optional<AlarmCounters> counters = sources.alarmCounters ? sources.alarmCounters() : std::nullopt;
    if (!counters)
        return;
    const std::string wide = dialog ? "\t\t\t\t" : "\t\t\t";
    const std::string narrow = dialog ? "\t\t\t" : "\t\t";
    put("Total Good Status Query:%s%d", wide, counters->statusPolls - counters->errorStatuses);
    put("Total Bad Status Query:\t\t\t\t%d", counters->errorStatuses);
    put("Total Consecutive Bad Status Query:%s%d", narrow, counters->consecutiveErrorStatuses);
    put("Total Shots:\t\t\t\t\t%d", counters->shots);
    put("Total Missed or Bad Shots%s%d", wide, counters->badShots);
    put("Total Consecutive Missed or Bad Shot%s%d", narrow, counters->consecutiveBadShots);
    put("Total Files not written to tape yet%s%d", narrow, counters->TapeBacklog());
    put(dialog ? "Missed Serial String:\t\t\t\t\t%d" : "Missed Serial String:\t\t\t\t%d",
        counters->missedSerialStrings);
}

void PutStates(const Lines& put, const BoardInfo& info, bool dialog)
{
    put(dialog ? "Parameter State:\t\t\t\t\t%d" : "Parameter State:\t\t\t\t%d", info.parameterState);
    put("Post Acquisition State:\t\t\t\t%d", info.postAcquisitionState);
    put("Acquisition Task State:\t\t\t\t%d", info.acquisitionTaskState);
    put(dialog ? "Acquisition State:\t\t\t\t\t%d" : "Acquisition State:\t\t\t\t%d", info.acquisitionState);
    put("Trigger HoldOff State:\t\t\t\t%d", info.triggerHoldoffState);
}

bool CanReport(const ReportSources& sources)
{
    return sources.config && sources.records && sources.params;
}

} // namespace

std::vector<std::string> SilenceTexts(const CInitInfo* config, std::span<const std::pair<int, int>> silent)
{
    std::vector<std::string> texts;
    for (auto from = silent.begin(); from != silent.end();) {
        const int line = from->first;
        const auto to = std::find_if(from, silent.end(), [line](const auto& key) { return key.first != line; });
        const auto count = to - from;
        if (config && count == config->GetNumBoardsOnLine(line)) {
            texts.push_back(fmt::sprintf("NO ANSWER FROM LINE %d", line + 1));
        } else {
            std::string boards;
            for (auto key = from; key != to; ++key)
                boards += fmt::sprintf(key == from ? "%d" : ", %d", key->second + 1);
            texts.push_back(fmt::sprintf(
                count > 1 ? "NO ANSWER FROM LINE %d BOARDS %s" : "NO ANSWER FROM LINE %d BOARD %s", line + 1, boards));
        }
        from = to;
    }
    return texts;
}

bool PrintBoardStatus(const ReportSources& sources, const LineWriter& write, std::string_view end, int line, int board)
{
    if (!CanReport(sources))
        return false;
    const std::string lineEnd(end);
    const Lines put([&](const std::string& text) { write("%s%s", text, lineEnd); });
    const BoardInfo info = sources.records->Info(line, board);
    const bool channels = HasChannels(*sources.config, line, board);

    put("LINE %d QUARVELS %d STATUS:", line + 1, board + 1);
    put("----------------------------------");
    if (info.loaderVersion.major == 0) {
        put("No Status Was Received Yet");
        return false;
    }
    const StatusFindings findings = CheckBoardStatus(sources, line, board, StatusUse::Report);
    for (const std::string& text : findings.texts)
        put("%s", text);
    put(findings.level == StatusLevel::Error ? "ERRORS REPORTED FOR THIS BOARD"
        : channels                           ? "ACQUISITION BOARD OK (No errors detected)"
                                             : "REPEATER BOARD OK (No errors detected)");
    if (IsUnloaded(info))
        put(channels ? "Acquisition Board has reset and seismic code is not loaded !!!"
                     : "Repeater Board has reset and seismic code is not loaded !!!");

    PutBoardLines(sources, kReport, put, line, board, nullptr);
    if (!info.hasReset)
        PutStates(put, info, false);
    PutReportPortCounters(put, info);
    PutEthernetCounters(put, info, false, true);
    put("");
    PutCycleTimes(sources, put);
    PutAlarmCounters(sources, put, false);
    return true;
}

void PrintAllBoardsStatus(const ReportSources& sources, const LineWriter& write, std::string_view end)
{
    const std::string lineEnd(end);
    write("%s", lineEnd);
    if (sources.config)
        for (int line = 0; line < sources.config->GetNumLines(); ++line)
            for (int board = 0; board < sources.config->GetNumBoardsOnLine(line); ++board) {
                // A board that has not reported yet has no lines; the report goes on with the next.
                static_cast<void>(PrintBoardStatus(sources, write, end, line, board));
                write("%s", lineEnd);
            }
    write("%s", lineEnd);
}

StatusPage BuildStatusPage(const ReportSources& sources, int line, int board, const StatusPageOptions& options)
{
    StatusPage page;
    if (!sources.records)
        return page;
    const Lines put([&](const std::string& text) { page.text.append(text).append("\r\n"); });
    const std::string rule(kStatusPageRuleWidth, '-');
    const BoardInfo info = sources.records->Info(line, board);
    const bool channels = sources.config && HasChannels(*sources.config, line, board);

    put("%s", rule);
    put("                                                     ERRORS REPORT");
    put("%s", rule);
    const StatusFindings findings = CheckBoardStatus(sources, line, board);
    const std::vector<std::string> silence = SilenceTexts(sources.config, options.silent);
    page.level = silence.empty() ? findings.level : StatusLevel::Error;
    for (const std::string& text : findings.texts)
        put("%s", text);
    for (const std::string& text : silence)
        put("                     %s", text);
    if (page.level == StatusLevel::Ok)
        put(channels ? "                     ACQUISITION BOARD OK (No errors detected)"
                     : "                     REPEATER BOARD OK (No errors detected)");
    else if (findings.level == StatusLevel::Error)
        put("TO FIX THIS PROBLEM EXIT AND RESTART THE CONTROLLER");
    page.text.append(rule).append("\r\n\r\n\r\n");
    if (IsUnloaded(info))
        put(channels ? "Acquisition Board has reset and seismic code is not loaded !!!"
                     : "Repeater Board has reset and seismic code is not loaded !!!");
    if (!CanReport(sources))
        return page;

    if (!options.nonZeroOnly)
        PutBoardLines(sources, kDialog, put, line, board, &options);
    if (options.debugLevel >= 1) {
        if (!options.nonZeroOnly && !info.hasReset)
            PutStates(put, info, true);
        put("");
        PutDialogPortCounters(put, info, options.nonZeroOnly);
        PutEthernetCounters(put, info, true, options.nonZeroOnly);
        if (options.nonZeroOnly)
            return page;
        PutCycleTimes(sources, put);
    }
    if (!options.nonZeroOnly)
        PutAlarmCounters(sources, put, true);
    return page;
}

std::vector<std::string> FormatPortStatistics(const EthernetStatistics& statistics)
{
    std::vector<std::string> lines;
    for (const Counter& counter : Counters(statistics))
        lines.push_back(counter.wide && counter.high != 0
                            ? fmt::sprintf("%s=%u%010u\n", counter.name, counter.high, counter.low)
                            : fmt::sprintf("%s=%u\n", counter.name, counter.low));
    return lines;
}
