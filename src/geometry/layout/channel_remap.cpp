#include "geometry/layout/channel_remap.h"

#include "model/config/init_info.h"
#include "widgets/message_dialog.h"

#include <fmt/format.h>

namespace {

constexpr int kMaxReversibleLines = 16;

constexpr const char* kExamples =
    "Remapping allows the \u201ctrue\u201d TRACE number of geophones to be reassigned to the desired CHANNEL number. "
    "True means those inherent to the system architecture.\n\nFirst determine the true trace numbers of the unmapped "
    "geophones. Refer to the row called \u201cTRACE #\u201d in the Geometry Toolbar window for the true trace numbers. "
    "Make sure that the order is as expected.\n\nNext determine the desired channel order of the geophones and find "
    "the corresponding true trace numbers.  The unmapped order is shown in the row called \u201cCHANNEL #\u201d in the "
    "Geometry Toolbar.  This order will update as remapping is applied.\n\nTo enter the remapping string, note that it "
    "must start with the lowest trace number. That is, traces 1-24 cannot be skipped if you want to remap traces "
    "25-48. All traces must be addressed, even if they are to remain the same. The numbers entered will be in desired "
    "channels. Setting a range with the \u2013 key will apply the same pattern to that entire range. Using a space "
    "key marks a break to the remap pattern. If you are using the Palivant PQ, you will need a keyboard connected to "
    "enter spaces.\n\nExample 1: 100-channel system\n100-1\nThe channels will be reversed, that is, trace 1 is mapped "
    "to channel 100 and trace 2 to channel 99, etc.\n\nExample 2: 98-channel system\n98 2-97 1\nTrace 1 is mapped to "
    "channel 98, traces 2 through 97 remain the same, and trace 98 is mapped to channel 1.\n\nExample 3: 50-channel "
    "system\n4 2-3 50 5-30 1 32-49 31\n\nTrace 1 is mapped to channel 4, traces 2-3 remain the same, trace 4 is mapped "
    "to channel 50, traces 5 through 30 remain the same, trace 31 it mapped to channel 1, traces 32 through 49 remain "
    "the same, and trace 50 is mapped to channel 31.\n\nPlease also refer to the manual for more information on "
    "remapping.";

// What the dialog edits, as stored in the system configuration.
struct Remapping {
    bool enabled;
    bool manual;
    std::string order;
    std::vector<std::pair<bool, bool>> reversed; // units, and channels within each unit, per line

    static Remapping Of(const CInitInfo& system, int lines)
    {
        Remapping taken{
            system.m_bEnableChannelMapping, system.m_bEnableAdvancedChannelMap, system.m_strChannelOrder, {}};
        for (int line = 0; line < lines; ++line)
            taken.reversed.emplace_back(system.m_Lines[line].m_bLinesReversed, system.m_Lines[line].m_bBrenlosReversed);
        return taken;
    }

    void Into(CInitInfo& system) const
    {
        system.m_bEnableChannelMapping = enabled;
        system.m_bEnableAdvancedChannelMap = manual;
        system.m_strChannelOrder = order;
        for (std::size_t line = 0; line < reversed.size(); ++line) {
            system.m_Lines[line].m_bLinesReversed = reversed[line].first;
            system.m_Lines[line].m_bBrenlosReversed = reversed[line].second;
        }
    }
};

int ReversibleLines(const CInitInfo& system)
{
    return std::clamp(system.GetNumLines(), 1, kMaxReversibleLines);
}

} // namespace

CChannelRemap::CChannelRemap(CInitInfo& system, QWidget* parent)
    : CZovDialog("Channel Remapping Setup", parent), m_system(system)
{
    Form& form = Body();
    m_enable = &form.Check("enable", "Enable Channel Remapping Mode", system.m_bEnableChannelMapping);
    const auto automatic = [this] { return m_enable->Value() && !m_manual->Value(); };

    Form& group =
        form.Group("Automatic Channel Map (program will recompute channel order based on number of Brenlos and lines)",
                   "automatic");
    group.EnabledWhen(automatic);
    Form& grid = group.Grid(2);
    for (int line = 0; line < ReversibleLines(system); ++line) {
        const CBrenloSegment& segment = system.m_Lines[line];
        LineFields fields{};
        fields.reverseUnits =
            &grid.Check(fmt::format("reverseUnits{}", line + 1),
                        fmt::format("REVERSE BRENLO ORDER IN LINE {}", line + 1), segment.m_bLinesReversed);
        fields.reverseChannels = &grid.Check(fmt::format("reverseChannels{}", line + 1),
                                             fmt::format("REVERSE CHANNEL ORDER OF EACH BRENLO IN LINE {}", line + 1),
                                             segment.m_bBrenlosReversed);
        m_lines.push_back(fields);
    }

    m_manual =
        &form.Check("manual", "Override Automatic Channel Map With Manual Map Mode", system.m_bEnableAdvancedChannelMap)
             .EnabledWhen([this] { return m_enable->Value(); });
    const auto manual = [this] { return m_enable->Value() && m_manual->Value(); };
    form.Label("orderLabel", "Enter Phone to Trace Mapping Below:").EnabledWhen(manual);
    m_order = &form.Text("order", "", system.m_strChannelOrder).EnabledWhen(manual);
    form.Button("examples", "See Examples", [this] { ShowMessage(this, kExamples, BoxIcon::Information); })
        .EnabledWhen(manual);
    CancelButton().Show(false);
}

bool CChannelRemap::IsChanged() const
{
    const Remapping before = Remapping::Of(m_system, static_cast<int>(m_lines.size()));
    if (before.enabled != m_enable->Value() || before.manual != m_manual->Value())
        return true;
    if (m_manual->Value() && before.order != m_order->Value())
        return true;
    // While remapping stays off, the reversals change nothing that anyone could see.
    if (!before.enabled)
        return false;
    for (std::size_t line = 0; line < m_lines.size(); ++line)
        if (before.reversed[line] !=
            std::pair(m_lines[line].reverseUnits->Value(), m_lines[line].reverseChannels->Value()))
            return true;
    return false;
}

void CChannelRemap::OnOK()
{
    if (!Validate())
        return;
    Remapping entered{m_enable->Value(), m_manual->Value(), m_order->Value(), {}};
    for (const LineFields& line : m_lines)
        entered.reversed.emplace_back(line.reverseUnits->Value(), line.reverseChannels->Value());
    const bool changed = IsChanged();

    // A map that does not apply is not kept: the configuration goes back to what it was, and the dialog stays open.
    const Remapping before = Remapping::Of(m_system, static_cast<int>(m_lines.size()));
    entered.Into(m_system);
    if (changed && !m_system.ApplyChannelMapping()) {
        before.Into(m_system);
        m_order->Focus();
        return;
    }
    m_system.StoreAcq();
    done(changed ? Accepted : Rejected);
}
