#include "dialogs/acquisition/multi_spike_channel_dlg.h"

#include "dialogs/acquisition/spike_fields.h"

#include <memory>

CMultiSpikeChannelDlg::CMultiSpikeChannelDlg(CSpike& spike, const CSpike& displaySpike, QWidget* parent)
    : CZovDialog("Acquisition Spike Filter Parameters", parent)
{
    // The fields outlive the constructor in the lambdas below.
    auto fields = std::make_shared<SpikeFields>();
    auto base = std::make_shared<CSpike>(spike);
    Form& form = Body();
    form.Label("Set channel number to -1 to disable column.");
    Form& grid = form.Group("Wacker #").Grid(5);
    grid.Skip();
    for (int i = 0; i < CSpike::kSpikeChannels; ++i)
        grid.Label(std::to_string(i + 1)).Centered();
    grid.Label("Channel #");
    for (int i = 0; i < CSpike::kSpikeChannels; ++i)
        fields->AddChannel(grid, i);
    grid.Label("Threshold (mV)");
    for (int i = 0; i < CSpike::kSpikeChannels; ++i)
        fields->AddThreshold(grid, i);
    grid.Label("Holdoff (ms)");
    for (int i = 0; i < CSpike::kSpikeChannels; ++i)
        fields->AddHoldoff(grid, i);
    fields->Show(spike);

    auto& maximize = form.Check("maximize", "Maximize Destination Channel Data ", spike.m_bMaximizePilotChannel);
    auto& addOnly = form.Check("addOnly", "Just Add Channel-NO Spike", spike.m_bAddChannelOnly);
    form.Label("Enter +/- threshold value for +/- spikes.");
    form.Label("Each channel will be spiked individually, then all spiked channels data will be added together.")
        .Wrapped(60);
    form.Label("The result will be stored in the specified pilot channel.");
    form.Button("copyDisplay", "Copy Parameters From Display Spike Filter Dialog Box", [&, fields, base] {
        *base = displaySpike;
        fields->Show(displaySpike);
        maximize.Set(displaySpike.m_bMaximizePilotChannel);
        addOnly.Set(displaySpike.m_bAddChannelOnly);
    });

    const auto entered = [&, fields, base] {
        CSpike result = fields->Read(*base);
        result.m_bMaximizePilotChannel = maximize.Value();
        result.m_bAddChannelOnly = addOnly.Value();
        return result;
    };
    OnCheck([this, entered] {
        const std::string fault = DuplicateWackerFault(entered());
        return fault.empty() || Refuse(fault);
    });
    OnStore([&spike, entered] { spike = entered(); });
}
