#include "network/link/layer_log.h"

#include "core/logging/log_file.h"

TraceTargets LayerLog::TargetsOf(LogClass lineClass) const
{
    using enum DebugTrace;
    static constexpr DebugTrace kSwitches[3][4] = {
        {EtherLevel1, EtherLevel2, EtherLevel2, EtherLevel3},
        {NetprotoLevel1, NetprotoLevel2, NetprotoLevel2, NetprotoLevel3},
        {VQprotoLevel1, VQprotoLevel2, VQprotoRxLevel2, VQprotoLevel3},
    };
    return DebugTargets(kSwitches[static_cast<int>(m_layer)][static_cast<int>(lineClass)]);
}

void LayerLog::Put(TraceTargets targets, const std::string& text) const
{
    m_file.Printf(true, targets.display, targets.log, "%s", text);
}
