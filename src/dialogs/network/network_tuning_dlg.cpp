#include "dialogs/network/network_tuning_dlg.h"

#include "model/config/init_info.h"
#include "network/status/board_status.h"

namespace {

// The custom packet needs this loader.
constexpr FirmwareVersion kCustomPacketLoader{2, 724};

struct TuningRow {
    int field; // in kNetworkTuningFields
    const char* name;
    const char* label;
    const char* wiredHint;
    const char* wirelessHint; // null where both modes show the same
};

// In the order of the dialog.
constexpr std::array<TuningRow, 10> kRows{{
    {0, "downloadSpeed", "Average Download Network Speed (Kb/s)", "(Default:  350kb/s)",
     "(Default:  Wire = 350kb/s, Wireless = 140kb/s)"},
    {9, "uploadSpeed", "Average Upload Network Speed (Kb/s)", "(Default:  80kb/s)",
     "(Default:  Wire = 80kb/s, Wireless = 40kb/s)"},
    {2, "lineDelay", "Network Line Delay  (ms)", "(Default:  1100ms)", nullptr},
    {1, "routingDelay", "Quarvel Network Routing Delay (ms)", "(Default:  100ms)",
     "(Default:  Wire = 100ms, Wireless = 100ms )"},
    {3, "ackTimeOut", "Transmit Ack Time Out (ms)", "(Default:  100ms)", "(Default:  Wire = 100ms, Wireless = 300ms )"},
    {5, "etherRetries", "Max Retry Transmit Ethernet Packet", "(Default:  11)",
     "(Default:  Wire = 11,  Wireless = 11 )"},
    {6, "protocolRetries", "Max Retry Transmit Seismic Protocol Packet", "(Default:  2)",
     "(Default:  Wire = 2,  Wireless = 3 )"},
    {7, "commandRetries", "Max Retry Transmit Seismic Command", "(Default:  2)",
     "(Default:  Wire = 2,  Wireless = 3 )"},
    {8, "powerDownTimeOut", "Power Down Time Out After Lost Of Network Link (s)", "(Default:  7s)", nullptr},
    {4, "customPacket", "Custom Packet (Boot Loader V2.724 or Later Required)", "(Default = 0, Max = 1) ", nullptr},
}};

} // namespace

CNetworkTuning::CNetworkTuning(NetworkTuningParams& tuning, bool wireless, const CInitInfo* config,
                               const BoardRecords* records, QWidget* parent)
    : CZovDialog("Network Tuning", parent)
{
    for (const TuningRow& row : kRows) {
        const NetworkTuningField& field = kNetworkTuningFields[row.field];
        m_fields[row.field] = &Body()
                                   .Number(row.name, row.label, &(tuning.*field.member))
                                   .Range(field.min, field.max)
                                   .Unit(wireless && row.wirelessHint ? row.wirelessHint : row.wiredHint);
    }
    if (config && records) {
        const int loaders = CompareLoaderVersions(*config, *records, kCustomPacketLoader);
        // Some at that version and the others older, or all older.
        if (loaders == -1 || loaders == -2)
            m_fields[4]->Enable(false);
    }

    Form& buttons = Body().Row();
    buttons.Button("restoreWire", "Restore Default Wire Parameters", [this] { Restore(NetworkTuningParams(false)); });
    buttons
        .Button("restoreWireless", "Restore Default Wireless Parameters",
                [this] { Restore(NetworkTuningParams(true)); })
        .Show(wireless);
}

void CNetworkTuning::Restore(const NetworkTuningParams& defaults)
{
    for (std::size_t index = 0; index < kNetworkTuningFields.size(); ++index)
        m_fields[index]->Set(defaults.*kNetworkTuningFields[index].member);
}
