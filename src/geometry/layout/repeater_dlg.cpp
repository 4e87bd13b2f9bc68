#include "geometry/layout/repeater_dlg.h"

#include "model/config/init_info.h"
#include "widgets/message_dialog.h"

#include <fmt/format.h>

namespace {

constexpr int kMaxRepeaterLines = 8;
constexpr const char* kForm =
    "Enter String of the form \"3,8,11-15,25,35\" \nor \"3.8.11-15.25.35\" to select repeater";

bool IsSeparator(char c)
{
    return c == '\t' || c == ' ' || c == ',' || c == '.';
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

RepeaterFlags FlagsOfLine(const CBrenloSegment& line)
{
    RepeaterFlags flags;
    for (int board = 0; board < kMaxBoards; ++board)
        flags[board] = line.m_Boards[board].m_bRepeater;
    return flags;
}

int RepeaterLines(const CInitInfo& system)
{
    return std::clamp(system.GetNumLines(), 1, kMaxRepeaterLines);
}

} // namespace

std::optional<RepeaterFlags> ParseRepeaterList(std::string_view text, std::string& fault)
{
    fault.clear();
    const std::string_view line = text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
    if (line.find_first_not_of("0123456789\t ,-.") != std::string_view::npos)
        return std::nullopt;

    RepeaterFlags flags;
    std::optional<int> previous;
    bool rangeEnd = false;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && (IsSeparator(line[at]) || line[at] == '-')) {
            if (line[at] == '-' && previous)
                rangeEnd = true;
            ++at;
        }
        if (at >= line.size() || IsLineEnd(line[at]))
            return flags;
        // At most a few digits matter: anything longer is no board number either.
        const std::size_t start = at;
        while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
            ++at;
        const std::string_view digits = line.substr(start, at - start);
        const long number = digits.size() > 6 ? 1'000'000 : std::stol(std::string(digits));
        if (number < 1 || number > kMaxBoards) {
            fault = fmt::format("{} is not a valid repeater board number", digits);
            return std::nullopt;
        }
        const int board = static_cast<int>(number);
        if (rangeEnd)
            for (int b = std::min(*previous, board); b <= std::max(*previous, board); ++b)
                flags[b - 1] = true;
        else
            flags[board - 1] = true;
        previous = board;
        rangeEnd = false;
    }
}

std::string FormatRepeaterList(const RepeaterFlags& flags)
{
    std::string text;
    for (int board = 0; board < kMaxBoards; ++board) {
        if (!flags[board])
            continue;
        int last = board;
        while (last + 1 < kMaxBoards && flags[last + 1])
            ++last;
        text += last > board ? fmt::format("{}-{},", board + 1, last + 1) : fmt::format("{},", board + 1);
        board = last;
    }
    if (text.empty())
        return " ";
    text.pop_back();
    return text;
}

CRepeaterDlg::CRepeaterDlg(CInitInfo& system, QWidget* parent)
    : CZovDialog("Repeaters Configuration", parent), m_system(system)
{
    Form& form = Body();
    form.Label("SELECT REPEATER BOARDS (a board is not a Brenlo. A Brenlo is a set of 1 or 2 or 3 boards of 8 channels "
               "each)");
    for (int line = 0; line < RepeaterLines(system); ++line)
        m_lists.push_back(&form.Text(fmt::format("line{}", line + 1), fmt::format("Line {}", line + 1),
                                     FormatRepeaterList(FlagsOfLine(system.m_Lines[line])))
                               .MaxLength(1999)
                               .Width(40));
    m_enable = &form.Check("enable", "Enable Repeater Mode", system.m_bEnableRouter);
    form.Label("For Example: \"1-3 6 8\" means board 1 through 3 and  board 6 and board 8 are repeaters");
    form.Label("For Example: \"1,2,3 ,4   6-12\" means board 1 through 4 and  board 6 through 12 are repeaters");
}

void CRepeaterDlg::OnOK()
{
    if (!Validate())
        return;
    // Every line is read before any is stored, so that a refused one leaves the configuration as it was.
    std::vector<RepeaterFlags> entered;
    for (TextField* list : m_lists) {
        std::string fault;
        const std::optional<RepeaterFlags> flags = ParseRepeaterList(list->Value(), fault);
        if (!flags) {
            if (!fault.empty())
                ShowMessage(this, fault, BoxIcon::Warning);
            list->Refuse(kForm);
            return;
        }
        entered.push_back(*flags);
    }
    bool flagsChanged = false;
    for (std::size_t line = 0; line < entered.size(); ++line)
        flagsChanged |= entered[line] != FlagsOfLine(m_system.m_Lines[line]);
    const bool modeChanged = m_enable->Value() != m_system.m_bEnableRouter;
    // Repeaters mean nothing while the mode is off and stays off.
    const bool changed = modeChanged || (flagsChanged && m_enable->Value());

    for (std::size_t line = 0; line < entered.size(); ++line)
        for (int board = 0; board < kMaxBoards; ++board)
            m_system.m_Lines[line].m_Boards[board].m_bRepeater = entered[line][board];
    m_system.m_bEnableRouter = m_enable->Value();
    m_system.StoreAcq();
    done(changed ? Accepted : Rejected);
}
