#include "network/link/net_adapter.h"

#include "model/config/board_info.h"
#include "network/link/card_text.h"

CNetAdapter::CNetAdapter(NetworkCards& cards, std::string deviceName, int position)
    : m_cards(&cards), m_deviceName(std::move(deviceName)), m_enumerator(fmt::sprintf("%4.4d", position)),
      m_description(cards.Query(m_deviceName).description.value_or(""))
{}

void CNetAdapter::ReadAddress()
{
    m_address = m_cards->Query(m_deviceName).address.value_or(MacAddress{});
}

void CNetAdapter::ReadLinkSpeed()
{
    m_kbitPerSecond = m_cards->Query(m_deviceName).kbitPerSecond;
}

bool CNetAdapter::QueryLinkDetected() const
{
    return m_cards->Query(m_deviceName).connected.value_or(false);
}

std::string CNetAdapter::GetAddressText() const
{
    return FormatMacAddress(m_address);
}

std::string CNetAdapter::GetLinkSpeedText() const
{
    return FormatLinkSpeed(m_kbitPerSecond);
}

int CNetAdapterList::Search(NetworkCards& cards, const NetworkProgress& progress)
{
    RemoveAllAdapters();
    progress.Status("Searching Every Network Connections");
    CaptureError error;
    const auto names = cards.List(error);
    if (!names) {
        fmt::fprintf(stderr, "Error in pcap_findalldevs: %s\n", error.text);
        return -1;
    }

    for (const std::string& name : *names) {
        progress.Blank();
        CNetAdapter adapter(cards, name, static_cast<int>(m_adapters.size()));
        progress.Status("Reading Adapter Address");
        adapter.ReadAddress();
        progress.Line("Read Adapter Address Successfully");
        progress.Status("Reading Adapter Link Speed");
        adapter.ReadLinkSpeed();
        progress.Line("Read Adapter Link Speed Successfully");

        progress.Line("Found Network Connection:");
        progress.Line("Enumerator:  %s", adapter.GetEnumerator());
        progress.Line("Adapter Name:  %s", name);
        progress.Line("Description:  %s", adapter.GetDisplayName());
        progress.Line("Symbolic Link:  %s", adapter.GetSymbolicLink());
        progress.Line("Adapter Address:  %s", adapter.GetAddressText());
        progress.Line("Link Speed:  %s", adapter.GetLinkSpeedText());
        m_adapters.push_back(std::move(adapter));
    }
    return static_cast<int>(m_adapters.size());
}
