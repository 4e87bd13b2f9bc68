#pragma once

#include "model/config/network_tuning.h"
#include "widgets/zov_dialog.h"

class BoardRecords;
class CInitInfo;

// "Network Tuning": the ten values that time the acquisition network. OK writes them into `tuning`; the caller stores
// and sends them.
class CNetworkTuning : public CZovDialog {
public:
    // With the boards' records, the custom packet cannot be chosen when no board's loader is recent enough for it.
    CNetworkTuning(NetworkTuningParams& tuning, bool wireless, const CInitInfo* config = nullptr,
                   const BoardRecords* records = nullptr, QWidget* parent = nullptr);

private:
    void Restore(const NetworkTuningParams& defaults);

    std::array<NumberField<std::int32_t>*, kNetworkTuningFields.size()> m_fields{};
};
