#pragma once

#include "model/config/seismic_object.h"
#include "network/link/link_context.h"

// One network card of the computer, as the search found it.
class CNetAdapter : public CSeismicObject {
public:
    CNetAdapter(NetworkCards& cards, std::string deviceName, int position);

    void ReadAddress();
    void ReadLinkSpeed();
    // False also when the card does not tell.
    bool QueryLinkDetected() const;

    const std::string& GetEnumerator() const { return m_enumerator; }
    // The name under which the card is opened.
    const std::string& GetSymbolicLink() const { return m_deviceName; }
    const std::string& GetDisplayName() const { return m_description.empty() ? m_deviceName : m_description; }
    std::string GetAddressText() const;
    std::optional<int> GetLinkSpeed() const { return m_kbitPerSecond; }
    std::string GetLinkSpeedText() const;

private:
    NetworkCards* m_cards;
    std::string m_deviceName;
    std::string m_enumerator;
    std::string m_description;
    MacAddress m_address{};
    std::optional<int> m_kbitPerSecond;
};

class CNetAdapterList {
public:
    // The number of cards, or -1 when they cannot be listed.
    int Search(NetworkCards& cards, const NetworkProgress& progress);
    void RemoveAllAdapters() { m_adapters.clear(); }

    const std::vector<CNetAdapter>& Adapters() const { return m_adapters; }

private:
    std::vector<CNetAdapter> m_adapters;
};
