#include "diagnostics/system_report/section.h"
#include "diagnostics/system_report/system_report.h"
#include "platform/qt_text.h"

#include <QNetworkInterface>
#include <QtEndian>

namespace {

constexpr int kLastInterfaceType = 144;

constexpr std::pair<int, const char*> kInterfaceTypes[] = {
    {1, "IF_TYPE_OTHER"},
    {2, "IF_TYPE_REGULAR_1822"},
    {3, "IF_TYPE_HDH_1822"},
    {4, "IF_TYPE_DDN_X25"},
    {5, "IF_TYPE_RFC877_X25"},
    {6, "IF_TYPE_ETHERNET_CSMACD"},
    {7, "IF_TYPE_IS088023_CSMACD"},
    {8, "IF_TYPE_ISO88024_TOKENBUS"},
    {9, "IF_TYPE_ISO88025_TOKENRING"},
    {10, "IF_TYPE_ISO88026_MAN"},
    {11, "IF_TYPE_STARLAN"},
    {12, "IF_TYPE_PROTEON_10MBIT"},
    {13, "IF_TYPE_PROTEON_80MBIT"},
    {14, "IF_TYPE_HYPERCHANNEL"},
    {15, "IF_TYPE_FDDI"},
    {16, "IF_TYPE_LAP_B"},
    {17, "IF_TYPE_SDLC"},
    {18, "IF_TYPE_DS1 "},
    {19, "IF_TYPE_E1"},
    {20, "IF_TYPE_BASIC_ISDN"},
    {21, "IF_TYPE_PRIMARY_ISDN"},
    {22, "IF_TYPE_PROP_POINT2POINT_SERIAL"},
    {23, "IF_TYPE_PPP"},
    {24, "IF_TYPE_SOFTWARE_LOOPBACK"},
    {25, "IF_TYPE_EON - CLNP over IP"},
    {26, "IF_TYPE_ETHERNET_3MBIT"},
    {27, "IF_TYPE_NSIP - XNS over IP"},
    {28, "IF_TYPE_SLIP - Generic Slip"},
    {29, "IF_TYPE_ULTRA - ULTRA Technologies"},
    {30, "IF_TYPE_DS3 - DS3-MIB"},
    {31, "IF_TYPE_SIP - SMDS coffee"},
    {32, "IF_TYPE_FRAMERELAY - DTE only"},
    {33, "IF_TYPE_RS232"},
    {34, "IF_TYPE_PARA"},
    {35, "IF_TYPE_ARCNET"},
    {36, "IF_TYPE_ARCNET_PLUS"},
    {37, "IF_TYPE_ATM - ATM cells"},
    {38, "IF_TYPE_MIO_X25"},
    {39, "IF_TYPE_SONET - SONET or SDH"},
    {40, "IF_TYPE_X25_PLE"},
    {41, "IF_TYPE_ISO88022_LLC"},
    {42, "IF_TYPE_LOCALTALK"},
    {43, "IF_TYPE_SMDS_DXI"},
    {44, "IF_TYPE_FRAMERELAY_SERVICE - FRNETSERV-MIB"},
    {45, "IF_TYPE_V35"},
    {46, "IF_TYPE_HSSI"},
    {47, "IF_TYPE_HIPPI"},
    {48, "IF_TYPE_MODEM - Generic Modem"},
    {49, "IF_TYPE_AAL5 - AAL5 over ATM"},
    {50, "IF_TYPE_SONET_PATH"},
    {51, "IF_TYPE_SONET_VT"},
    {52, "IF_TYPE_SMDS_ICIP - SMDS InterCarrier Interface"},
    {53, "IF_TYPE_PROP_VIRTUAL - Proprietary virtual/internal"},
    {54, "IF_TYPE_PROP_MULTIPLEXOR - Proprietary multiplexing"},
    {55, "IF_TYPE_IEEE80212 - 100BaseVG"},
    {56, "IF_TYPE_FIBRECHANNEL"},
    {57, "IF_TYPE_HIPPIINTERFACE"},
    {59, "IF_TYPE_AFLANE_8023 - ATM Emulated LAN for 802.3"},
    {60, "IF_TYPE_AFLANE_8025 - ATM Emulated LAN for 802.5"},
    {61, "IF_TYPE_CCTEMUL -ATM Emulated circuit"},
    {62, "IF_TYPE_FASTETHER - Fast Ethernet (100BaseT)"},
    {63, "IF_TYPE_ISDN - ISDN and X.25"},
    {64, "IF_TYPE_V11 - CCITT V.11/X.21"},
    {65, "IF_TYPE_V36 - CCITT V.36"},
    {69, "IF_TYPE_FASTETHER_FX -Fast Ethernet (100BaseFX)"},
    {70, "IF_TYPE_CHANNEL"},
    {71, "IF_TYPE_IEEE80211 - Radio spread spectrum"},
    {72, "IF_TYPE_IBM370PARCHAN - IBM System 360 370 OEMI Channel"},
    {73, "IF_TYPE_ESCON - IBM Enterprise Systems Connection"},
    {142, "IF_TYPE_IPFORWARD - IP Forwarding Interface"},
    {144, "IF_TYPE_IEEE1394 - IEEE1394 High Perf Serial Bus"},
};

int IanaType(const QNetworkInterface& card)
{
    static const std::map<QNetworkInterface::InterfaceType, int> kNumbers = {
        {QNetworkInterface::Ethernet, 6},   {QNetworkInterface::Fddi, 15}, {QNetworkInterface::Ppp, 23},
        {QNetworkInterface::Loopback, 24},  {QNetworkInterface::Slip, 28}, {QNetworkInterface::Wifi, 71},
        {QNetworkInterface::Ieee1394, 144},
    };
    const auto found = kNumbers.find(card.type());
    return found == kNumbers.end() ? 1 : found->second;
}

std::string TypeText(const QNetworkInterface& card)
{
    return fmt::sprintf("%s=%d", GetInterfaceTypeText(IanaType(card)), IanaType(card));
}

void PrintGateways(const Section& line, const std::string& card)
{
    for (const std::string& route : KernelLines("/proc/net/route")) {
        const auto columns = Tokens(route); // card, destination, gateway, ...
        if (columns.size() < 3 || columns[0] != card)
            continue;
        if (const quint32 gateway = ToQString(columns[2]).toUInt(nullptr, 16))
            line("Gateway:      %s", FromQString(QHostAddress(qFromBigEndian(gateway)).toString()));
    }
}

void PrintAdapterInfo(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "NETWORK ADAPTER INFO", 14);
    for (const QNetworkInterface& card : QNetworkInterface::allInterfaces()) {
        line("Adapter Name: %s", FromQString(card.name()));
        line("Adapter Addr: %s", FromQString(card.hardwareAddress().toLower()));
        line("Adapter Ndx:  %d", card.index());
        line("Adapter Type: %s", TypeText(card));
        for (const QNetworkAddressEntry& address : card.addressEntries()) {
            if (address.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            line("IP Address:   %s", FromQString(address.ip().toString()));
            line("IP Mask:      %s", FromQString(address.netmask().toString()));
        }
        PrintGateways(line, card.name().toStdString());
        line.Blank();
    }
    line.Blank();
}

void PrintArpTable(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "ARP TABLE INFO", 14);
    for (const std::string& entry : KernelLines("/proc/net/arp")) {
        const auto columns = Tokens(entry); // address, type, flags, physical address, mask, card
        if (columns.size() != 6)
            continue;
        const auto card = QNetworkInterface::interfaceFromName(ToQString(columns[5]));
        line("Address: %s", columns[0]);
        line("Phys Addr Len: %d", Split(columns[3], ':').size());
        line("Phys Address: %s", columns[3]);
        line("Adapter Index:  %d", card.index());
        line("Adapter Type:   %s", TypeText(card));
        line.Blank();
    }
}

} // namespace

std::string GetInterfaceTypeText(int type)
{
    for (const auto& [number, name] : kInterfaceTypes) {
        if (number == type)
            return std::string(" ") + name;
    }
    return type >= 1 && type <= kLastInterfaceType ? "  " : " ";
}

void PrintNetworkInfo(const LineWriter& write, std::string_view end)
{
    PrintAdapterInfo(write, end);
    PrintArpTable(write, end);
}
