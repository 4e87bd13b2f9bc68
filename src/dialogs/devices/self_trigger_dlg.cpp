#include "dialogs/devices/self_trigger_dlg.h"

#include "model/params/channel_list.h"
#include "model/params/params.h"
#include "platform/text.h"

namespace {

constexpr int kMaxWindowBlocks = 256;
constexpr int kComputers = 4; // this one and three connected ones

} // namespace

CSelfTriggerDlg::CSelfTriggerDlg(TriggerParams& settings, const CParams& params, int channels, bool alarmBox,
                                 QWidget* parent)
    : CZovDialog("Event Trigger Parameters", parent)
{
    const double msPerBlock = params.GetSampleIntervalNsForIndex(params.m_nSRateNdx) * kSelfTriggerBlockSamples / 1e6;
    const bool andVote = settings.m_iSelfTriggerVotingOption == SelfTriggerVoting::And;
    const std::string list =
        settings.m_SelfTriggerChanls.empty() ? "" : FormatChannelList(settings.m_SelfTriggerChanls);

    Form& form = Body();
    Form& vote = form.Group("Monitoring Channels");
    auto& option = vote.Radios("channelOption", &settings.m_iSelfTriggerVotingOption,
                               {{"Either of these channels will trigger", SelfTriggerVoting::Or},
                                {"All channels required for trigger", SelfTriggerVoting::And}});
    auto& orList = vote.Text("orChannels", "Channels, any one of which triggers", andVote ? "" : list).EnabledWhen([&] {
        return option.Value() == SelfTriggerVoting::Or;
    });
    auto& andList = vote.Text("andChannels", "Channels that trigger together", andVote ? list : "").EnabledWhen([&] {
        return option.Value() == SelfTriggerVoting::And;
    });
    auto& minimum = vote.Number("minimumChannels", "Minimum number of channels",
                                andVote ? settings.m_nSelfTriggerMinimumAndChanls : 0)
                        .EnabledWhen([&] { return option.Value() == SelfTriggerVoting::And; });
    vote.Label("(for example \"1-10.15.20\" for channels 1 to 10, 15 and 20)");
    // Switching the vote empties the list that no longer applies.
    option.OnChange([&] {
        if (option.Value() == SelfTriggerVoting::And) {
            orList.Set("");
        } else {
            andList.Set("");
            minimum.Set(0);
        }
    });

    Form& windows = form.Group("Windows").Grid(2);
    const auto duration = [msPerBlock](int blocks, const char* format) {
        return fmt::sprintf(format, blocks * msPerBlock);
    };
    auto& window1 = windows.Number("window1", "Window 1", &settings.m_iSelfTriggerWindow1).Range(1, kMaxWindowBlocks);
    auto& duration1 = windows.Label("window1Duration", duration(window1.Value(), "= %.0f ms"));
    auto& window2 = windows.Number("window2", "Window 2", &settings.m_iSelfTriggerWindow2).Range(1, kMaxWindowBlocks);
    auto& duration2 = windows.Label("window2Duration", duration(window2.Value(), "= %.0f ms"));
    window1.OnChange([&, duration] { duration1.Set(duration(window1.Value(), "= %.3f ms")); });
    window2.OnChange([&, duration] { duration2.Set(duration(window2.Value(), "= %.3f ms")); });
    windows.Number("ratio", "Ratio (w2/w1)", &settings.m_fSelfTriggerRatio);
    form.Label("Note: one noise block = 40 samples");

    auto& action = form.Group("Trigger").Radios("triggerOption", &settings.m_iSelfTriggerTriggerOption,
                                                {{"Trigger Via Network", SelfTriggerAction::ManualTrigger},
                                                 {"Trigger Via RS-232/GPS", SelfTriggerAction::SerialOutput}},
                                                2);

    auto parsed = std::make_shared<std::vector<int>>();
    OnCheck([&, channels, parsed] {
        const bool byAll = option.Value() == SelfTriggerVoting::And;
        if (byAll && minimum.Value() <= 0)
            return minimum.Refuse("Minimum number of channels cannot be zero or negative");
        TextField& text = byAll ? andList : orList;
        auto chosen = ParseTriggerChannelList(text.Value(), channels);
        if (!chosen) {
            text.Focus();
            return false; // the list has said what is wrong with it
        }
        if (byAll && std::ssize(*chosen) < minimum.Value())
            return minimum.Refuse("Maximum number of channels cannot be greater than the number of channel selected");
        *parsed = std::move(*chosen);
        return true;
    });
    OnCheck([&, alarmBox] {
        return !alarmBox || action.Value() != SelfTriggerAction::SerialOutput ||
               action.Refuse("Can not enable event trigger serial out when external Halvorn alarm box is enabled\n"
                             "Disable external Halvorn alarm box first");
    });
    OnStore([&, parsed] {
        settings.m_SelfTriggerChanls = *parsed;
        settings.m_NumSelfTriggerChanls = static_cast<int>(parsed->size());
        settings.m_nSelfTriggerMinimumAndChanls = minimum.Value();
    });
}

std::optional<std::string> CSelfTriggerIPSetupDlg::ValidateAddress(std::string_view text, std::string* fault)
{
    const auto refuse = [fault](std::string reason) {
        if (fault)
            *fault = std::move(reason);
        return std::nullopt;
    };
    text = Trim(text);
    const auto parts = Split(text, '.');
    if (text.size() >= 16 || parts.size() < 4)
        return refuse("Invalid IP address");
    std::array<int, 4> octets{};
    for (int part = 0; part < 4; ++part) {
        const std::string_view digits = Trim(parts[part]);
        octets[part] = digits.empty() ? -1 : LeadingInt(digits);
        if (octets[part] < 0 || octets[part] > 255)
            return refuse(fmt::sprintf("Octet %d is invalid - must be between 0 to 255", part + 1));
    }
    return fmt::sprintf("%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
}

CSelfTriggerIPSetupDlg::CSelfTriggerIPSetupDlg(std::array<bool, kSelfTriggerHosts>& send,
                                               std::array<std::string, kSelfTriggerHosts>& addresses, QWidget* parent)
    : CZovDialog("Ethernet IP Setup", parent)
{
    static constexpr const char* kNames[kComputers] = {"thisComputer", "firstComputer", "secondComputer",
                                                       "thirdComputer"};
    static constexpr const char* kLabels[kComputers] = {"This computer:", "First connected computer",
                                                        "Second connected computer", "Third connected computer"};
    Form& form = Body().Grid(2);
    std::array<CheckField*, kComputers> flags{};
    std::array<TextField*, kComputers> texts{};
    for (int computer = 0; computer < kComputers; ++computer) {
        if (computer == 0)
            form.Label(kLabels[0]);
        else
            flags[computer] = &form.Check(std::string(kNames[computer]) + "Send", kLabels[computer], send[computer]);
        texts[computer] = &form.Text(kNames[computer], "", addresses[computer]);
    }
    OnCheck([=] {
        for (int computer = 0; computer < kComputers; ++computer) {
            if (computer > 0 && !flags[computer]->Value())
                continue;
            std::string fault;
            if (!ValidateAddress(texts[computer]->Value(), &fault))
                return texts[computer]->Refuse(fault);
        }
        return true;
    });
    OnStore([=, &send, &addresses] {
        for (int computer = 0; computer < kComputers; ++computer) {
            if (computer > 0)
                send[computer] = flags[computer]->Value();
            const auto valid = ValidateAddress(texts[computer]->Value());
            addresses[computer] = valid.value_or(texts[computer]->Value());
        }
    });
}
