#include "network/startup/line_discovery.h"

#include "core/operator/messages.h"
#include "network/link/net_adapter.h"
#include "network/socket/line_socket.h"
#include "network/startup/family_wording.h"

#include <filesystem>

namespace {

constexpr int kBoardLinkKbitPerSecond = 10000;
constexpr std::chrono::milliseconds kLongestSettleTime = 2000ms;

// Bits of the setting "PcapCaptureType".
constexpr std::uint32_t kPromiscuous = 1;
constexpr std::uint32_t kNoLocalFrames = 8;
constexpr std::uint32_t kMaxResponsiveness = 16;

CaptureOptions OptionsOf(const CaptureSettings& settings)
{
    return {.snapshotLength = settings.m_nMaxCaptureSize,
            .batchTime = std::chrono::milliseconds(settings.m_nReadTimeout),
            .immediate = (settings.m_nCaptureType & kMaxResponsiveness) != 0 || settings.m_nMinToCopy <= 1,
            .promiscuous = (settings.m_nCaptureType & kPromiscuous) != 0,
            .incomingOnly = (settings.m_nCaptureType & kNoLocalFrames) != 0};
}

std::string PermissionAdvice()
{
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    return fmt::sprintf(
        "This program is not allowed to use the network cards directly, so it cannot reach any seismograph.\n"
        "To allow it, run this command in a terminal and then start the program again:\n"
        "sudo setcap cap_net_raw+ep '%s'",
        program);
}

class LineDiscovery {
public:
    LineDiscovery(LineNetwork& network, InitCommands& init)
        : m_network(network), m_init(init), m_config(network.Config()), m_progress(network.Progress()),
          m_words(WordingOf(m_config))
    {}

    std::optional<std::vector<LineCard>> Run()
    {
        m_network.SetLinesInUse(0);
        for (int line = 0; line < kMaxLines; ++line)
            m_network.Socket(line).CloseLineSocket();
        m_network.RestoreUserTuning();

        CNetAdapterList list;
        const int cardCount = std::max(list.Search(m_network.Context().cards, m_progress), 0);
        if (m_config.m_Tuning.m_nEthernetType > 0)
            WarnOfCustomPackets();
        m_progress.Line("Found %d Network Cards", cardCount);
        m_progress.Status("Searching For Brenlos Lines On All Valid Network Cards");
        if (cardCount == 0)
            m_progress.Line("No other Network Card Listed");

        for (const CNetAdapter& adapter : list.Adapters()) {
            const bool found = TryCard(adapter);
            if (m_progress.IsCancelled())
                return std::nullopt;
            if (found && HasReachedLimit())
                break;
        }
        if (m_notPermitted)
            Tell(PermissionAdvice(), BoxIcon::Error);
        m_network.SetLinesInUse(LinesFound());
        return m_lines;
    }

private:
    int LinesFound() const { return static_cast<int>(m_lines.size()); }

    void Lines(std::initializer_list<std::string> texts) const
    {
        for (const std::string& text : texts)
            m_progress.Line("%s", text);
    }

    void Tell(const std::string& text, BoxIcon icon = BoxIcon::None) const
    {
        m_progress.Line("%s", text);
        ShowMessageBox(text, icon);
    }

    void WarnOfCustomPackets() const
    {
        m_progress.Blank();
        Lines({"CUSTOM NETWORK PACKET TYPE HAS BEEN SET IN NETWORK TUNING DIALOG BOX",
               "THIS IS ONLY SUPPORTED BY BOARD WITH BOOT LOADER VERSION 2.724 OR LATER",
               "IF CONTROLLER DOES NOT FIND ALL THE BOARDS BE SURE YOU HAVE CORRECT VERSION",
               "OR SET CUSTOM NETWORK PACKET TYPE TO 0",
               "THIS SETTING IS LOCATED IN MENU SYSTEM->TEST->NETWORK PERFORMANCE TUNING"});
    }

    bool TryCard(const CNetAdapter& adapter)
    {
        const int line = LinesFound();
        DRSocketLine& socket = m_network.Socket(line);
        if (!IsUsable(adapter) || !Bind(adapter, socket) || !HasBoards(line, adapter)) {
            socket.CloseLineSocket();
            return false;
        }
        CBrenloSegment& record = m_config.m_Lines.at(line);
        record.m_strEtherDeviceName = adapter.GetSymbolicLink();
        record.m_EtherAddress = *socket.GetLineSocketAddress();
        m_lines.push_back({adapter.GetDisplayName(), fmt::sprintf("%s  (Address: %s)", adapter.GetDisplayName(),
                                                                  FormatMacAddress(record.m_EtherAddress))});
        return true;
    }

    bool IsUsable(const CNetAdapter& adapter) const
    {
        if (adapter.GetSymbolicLink().empty()) {
            m_progress.Line("Bad Symbolic Link Name");
            return false;
        }
        Lines({"Searching For Acquisition Unit Line On Network Card:", adapter.GetDisplayName(),
               "Address: " + adapter.GetAddressText(), "Symbolic Link " + adapter.GetSymbolicLink(),
               "Link Speed: " + adapter.GetLinkSpeedText()});

        if (m_config.m_bUseNetLinkDetection) {
            if (!adapter.QueryLinkDetected()) {
                Lines({"Network Link Not Detected", "No Network Link Has Been Detected On This Network Card",
                       "Probably Because No External Devices Are Currently Connected To This Network Card",
                       fmt::sprintf("If You Believe %s Is Connected To This Network Card, Make Sure It Is Powered On.",
                                    m_words.poweredOn),
                       "If You Are Using The New Network Interface Box With The Switch",
                       "Be Sure The Switch Is In The Power Up Position",
                       fmt::sprintf("Be Sure The Network And Digital Cable Are Correctly Connected To %s And PC",
                                    m_words.cableEnd),
                       "If You Believe Everything Is Correct Try Disabling UseNetLinkDetection in Registry"});
                return false;
            }
            m_progress.Line("Network Link Detected");
        }
        if (m_config.m_bUseLinkSpeedDetection && adapter.GetLinkSpeed() != kBoardLinkKbitPerSecond) {
            Lines({fmt::sprintf("A Network Link Of %s Has Been Detected On This Network Card",
                                adapter.GetLinkSpeedText()),
                   fmt::sprintf("The %s Network Connection Require A Network link of 10MBits", m_words.connection),
                   fmt::sprintf("If You Believe %s Is Connected To This Network Card", m_words.believed),
                   "Make Sure The Network Card Support Auto Link Negotiation Or Has Been Set To 10Mbits",
                   "If You Are Connected To a Hub, Switch Or Network Building With A Link Speed Other ",
                   "Than 10 Mbits Disable UseLinkSpeedDetection in Registry"});
            return false;
        }
        return !m_progress.WaitWhilePaused();
    }

    bool Bind(const CNetAdapter& adapter, DRSocketLine& socket)
    {
        m_progress.Status("Binding Network Protocol To This Network Card");
        if (const auto error = socket.OpenLineSocket(adapter.GetSymbolicLink(), OptionsOf(m_config.m_Capture))) {
            m_progress.Line("Could Not Bind Network Protocol To Network Card. (This Is Not A Standard Network Card");
            m_notPermitted = m_notPermitted || error->kind == CaptureError::Kind::NoPermission;
            return false;
        }
        if (!socket.GetLineSocketAddress()) {
            m_progress.Line("Could Not Get Network Card Address. (This Is Not A Standard Network Card");
            return false;
        }
        socket.SetEthernetTypeMode(m_config.m_Tuning.m_nEthernetType);
        m_progress.Line("Network Protocol Bind To Network Card Successfully");
        return true;
    }

    // Nothing listens on the response ports yet: the first board's acknowledgement is the answer.
    bool Probe(int line) { return m_init.PowerUpSignalCmd(line, 0, true, false); }

    bool HasBoards(int line, const CNetAdapter& adapter)
    {
        m_progress.Status("Checking If %s Line Connected To Network Card Address %s", m_words.checkingIf,
                          adapter.GetAddressText());
        // The probe below shows whether the line hears us at all.
        static_cast<void>(m_network.ResetCommandPort(line));
        if (Probe(line)) {
            m_progress.Line("FOUND A LINE Of %s Connected To This Network Card", m_words.lineOf);
            return true;
        }
        if (m_progress.WaitWhilePaused())
            return false;
        m_progress.Line("Did Not Find Any Line Of %s Connected To This Network Card On First Attempt", m_words.lineOf);

        const bool slowDown = !m_network.UserTuningIsDefault();
        const bool found = ProbeAgain(line, slowDown);
        m_network.RestoreUserTuning();
        if (m_progress.IsCancelled())
            return false;

        const std::string restored = "User Network Timing Parameters Have Been Reset To User Settings";
        if (found) {
            m_progress.Line("FOUND A LINE Of %s Connected To This Network Card On Second Attempt", m_words.lineOf);
            if (slowDown)
                Lines({"User Network Timing Parameters Could Have Been Set Too Fast", restored,
                       "If Acquisition Instruments Line Detection Keep Failing, Please",
                       "Try Adjusting Network Parameters To Lower Speed"});
        } else {
            m_progress.Line("Did Not Find Any Line Of %s Connected To This Network Card", m_words.lineOf);
            if (slowDown)
                Lines({restored});
        }
        return found;
    }

    bool ProbeAgain(int line, bool slowDown)
    {
        if (slowDown) {
            m_progress.Status("Adjusting Temporary User Network Timing Parameters To Slower Speed");
            m_network.SlowDown();
        }
        const auto settleTime = std::min(DeliveryTime(m_network.Tuning()), kLongestSettleTime);
        m_progress.Status("Waiting %d Sec For Board to Settle", settleTime / 1s);
        m_progress.Sleep(settleTime);
        m_progress.Status("Checking Again If A Line Of %s is Connected To This Network Card ", m_words.lineOf);
        return !m_progress.WaitWhilePaused() && Probe(line);
    }

    bool HasReachedLimit()
    {
        const int userLimit = m_config.m_nUserSetMaxlines;
        if (LinesFound() >= userLimit) {
            Tell(fmt::sprintf("Found at least %d lines of acquisition instruments. User has set a limit of %d lines of "
                              "acquisition instruments in the registry.",
                              LinesFound(), userLimit));
            if (LinesFound() > userLimit) {
                m_lines.pop_back();
                m_network.Socket(LinesFound()).CloseLineSocket();
            }
            return true;
        }
        if (LinesFound() == kMaxLines)
            Tell(fmt::sprintf("Found at least %d lines of Acquisition Instruments.System currently support only %d "
                              "lines of Acquisition Instruments",
                              kMaxLines, kMaxLines));
        return LinesFound() == kMaxLines;
    }

    LineNetwork& m_network;
    InitCommands& m_init;
    CInitInfo& m_config;
    const NetworkProgress& m_progress;
    const FamilyWording& m_words;
    std::vector<LineCard> m_lines;
    bool m_notPermitted = false;
};

} // namespace

std::optional<std::vector<LineCard>> FindLinesOnAllNetworkCards(LineNetwork& network, InitCommands& init)
{
    return LineDiscovery(network, init).Run();
}
