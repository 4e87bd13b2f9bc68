#include "geometry/setup/crosswell_dlg.h"

#include "model/params/groups/geometry_params.h"

#include <fmt/format.h>
#include <numeric>

namespace {

constexpr double kDepthLimit = 2'000'000;

} // namespace

CCrosswellDlg::CCrosswellDlg(GeometryParams& params, int channels, bool editable, QWidget* parent)
    : CZovDialog("Crosswell Parameters", parent)
{
    Form& form = Body();
    Choices counts;
    for (int profiles = 1; profiles <= kCrosswellSystems; ++profiles)
        counts.items.emplace_back(std::to_string(profiles), profiles);
    auto& profiles =
        form.Combo("profiles", "Number of Profiles", std::clamp(params.m_nProfiles, 1, kCrosswellSystems), counts)
            .EnabledWhen([editable] { return editable; });

    Form& table = form.Grid(4);
    table.Skip();
    table.Label("Channels");
    table.Label("Gain (dB)");
    table.Label("Top Receiver Depth");
    std::array<NumberField<int>*, kCrosswellSystems> systemChannels{};
    std::array<NumberField<int>*, kCrosswellSystems> gains{};
    std::array<NumberField<float>*, kCrosswellSystems> depths{};
    for (int s = 0; s < kCrosswellSystems; ++s) {
        const auto inUse = [&profiles, s] { return s < profiles.Value(); };
        table.Label(fmt::format("system{}", s + 1), fmt::format("System {}", s + 1)).VisibleWhen(inUse);
        auto& count = table.Number(fmt::format("channels{}", s + 1), "", params.m_iSystemChanls[s]);
        count.VisibleWhen(inUse).EnabledWhen([editable] { return editable; });
        systemChannels[s] = &count;
        gains[s] = &table.Number(fmt::format("gain{}", s + 1), "", params.m_iSystemGain[s]).VisibleWhen(inUse);
        depths[s] = &table.Number(fmt::format("depth{}", s + 1), "", params.m_fReceiverDepth[s])
                         .Range(-kDepthLimit, kDepthLimit)
                         .VisibleWhen(inUse);
    }
    auto& spacing = form.Number("receiverSpacing", "Receiver Spacing", params.m_fReceiverSpacing).Range(0, 100'000'000);
    auto& sourceDepth =
        form.Number("sourceDepth", "Source Start Depth", params.m_fSourceDepth).Range(-kDepthLimit, kDepthLimit);
    auto& sourceSpacing = form.Number("sourceSpacing", "Source Level Spacing", params.m_fSourceSpacing);
    form.Label("All depth and spacing values are positive if downwards.  Therefore, if source is moving up, set "
               "source level spacing as a negative value.")
        .Wrapped(70);
    form.Label("Note: Above information will be saved in SEG-Y file format");

    // Each system may take what the earlier ones leave, hidden ones included.
    OnCheck([&, channels, editable, systemChannels] {
        if (!editable)
            return true;
        int left = channels;
        for (int s = 0; s < kCrosswellSystems; ++s) {
            const int count = systemChannels[s]->Value();
            const int lowest = s == 0 ? 1 : 0;
            if (count < lowest || count > left) {
                const std::string range = fmt::format("Please enter an integer between {} and {}.", lowest, left);
                return s < profiles.Value() ? systemChannels[s]->Refuse(range) : Refuse(range);
            }
            left -= count;
        }
        return true;
    });
    OnCheck([&, channels, editable, systemChannels] {
        int inUse = 0;
        for (int s = 0; s < profiles.Value(); ++s)
            inUse += systemChannels[s]->Value();
        return !editable || inUse <= channels ||
               systemChannels[0]->Refuse("Total channels in all systems cannot exceed total available channels");
    });
    OnStore([&, systemChannels, gains, depths] {
        params.m_nProfiles = profiles.Value();
        for (int s = 0; s < kCrosswellSystems; ++s) {
            params.m_iSystemChanls[s] = systemChannels[s]->Value();
            params.m_iSystemGain[s] = gains[s]->Value();
            params.m_fReceiverDepth[s] = depths[s]->Value();
        }
        params.m_fReceiverSpacing = spacing.Value();
        params.m_fSourceDepth = sourceDepth.Value();
        params.m_fInitSourceDepth = sourceDepth.Value();
        params.m_fSourceSpacing = sourceSpacing.Value();
    });
}
