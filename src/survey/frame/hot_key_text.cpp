#include "survey/frame/hot_key_text.h"

#include <array>
#include <string_view>

namespace {

struct HotKeyLine {
    std::string_view action;
    std::string_view key;
    bool marine; // land surveys have every line
};

struct HotKeySection {
    std::string_view heading;
    std::vector<HotKeyLine> lines;
};

const std::vector<HotKeySection>& Sections()
{
    static const std::vector<HotKeySection> sections{
        {"WHEN LOG WINDOW ACTIVE",
         {{"Scrolling by one line", "UP/DOWN arrow", true},
          {"Scrolling by one screen", "PAGE UP/DOWN", true},
          {"Scrolling by one screen for PQ/KW", "FUNC then UP/DOWN arrow", false},
          {"Scrolling to beginning", "HOME", true},
          {"Scrolling to beginning for PQ/KW", "FUNC then LEFT arrow", false},
          {"Scrolling to end for PQ/KW", "FUNC then RIGHT arrow", false},
          {"Scrolling to end", "END", true}}},
        {"WHEN SHOT WINDOW ACTIVE",
         {{"Scrolling", "UP/DOWN arrow", true},
          {"Increase/decrease time scale", "PAGE UP/DOWN", true},
          {"Increase/decrease time scale for PQ/KW", "FUNC then UP/DOWN arrow", false},
          {"Increase/decrease all traces size (if fix gain)", "RIGHT arrow", true},
          {"Change gain style (if normalize or AGC)", "RIGHT arrow", true},
          {"Increase/decrease individual trace size (if fix gain)", "LEFT arrow", true},
          {"Change gain style (if normalize or AGC)", "LEFT arrow", true},
          {"Toggle trace clipping", "-", false}}},
        {"WHEN NOISE WINDOW ACTIVE",
         {{"Increase/decrease data channels sensitivity", "UP/DOWN arrow", true},
          {"Increase/decrease aux/pilot channels sensitivity", "RIGHT/LEFT arrow", true}}},
        {"WHEN PICK WINDOW ACTIVE", {{"Print picked traces", "8", false}}},
        {"INDEPENDENT OF ACTIVE WINDOW (GLOBAL HOT KEY)",
         {{"Arm/disarm", "1", true},
          {"Clear data", "2", true},
          {"Activate geometry Dialog Box", "3", true},
          {"Maximize noise monitor window", "4", true},
          {"Maximize shot record window", "5", true},
          {"Autoscale traces", "6", true},
          {"Save data", "7", true},
          {"Print shot record", "8", true},
          {"QC Correlate", "9", false},
          {"Restore windows", "0", true},
          {"Toggle active window", "TAB", true},
          {"Roll Up/Right", "CTRL+END or CTRL+1", false},
          {"Roll Up/Right for PQ/KW", "FUNC then 1", false},
          {"Roll Down/Left", "CTRL+HOME or CTRL+7", false},
          {"Roll Down/Left for PQ/KW", "FUNC then 7", false},
          {"Manual trigger", "T", true}}},
    };
    return sections;
}

constexpr std::size_t kKeyColumn = 56; // counted from 1
constexpr std::string_view kLineEnd = "\r\n";

} // namespace

std::string HotKeyDescription(bool marine)
{
    const std::string stars(69, '*');
    std::string text;
    for (const HotKeySection& section : Sections()) {
        std::vector<const HotKeyLine*> lines;
        for (const HotKeyLine& line : section.lines)
            if (!marine || line.marine)
                lines.push_back(&line);
        if (lines.empty())
            continue;
        if (!text.empty())
            text.append(kLineEnd).append(kLineEnd);
        const bool global = section.heading.starts_with("INDEPENDENT");
        if (marine && global)
            text.append(stars).append(kLineEnd);
        text.append(stars).append(kLineEnd);
        text.append(std::string(18, ' ')).append(section.heading).append(kLineEnd);
        text.append(stars).append(kLineEnd);
        for (const HotKeyLine* line : lines) {
            std::string action(line->action);
            if (marine && line->action == "Activate geometry Dialog Box")
                action = "Activate Marine geometry and channel setup dialog Box";
            action.resize(std::max(action.size() + 1, kKeyColumn - 1), ' ');
            text.append(action).append(line->key).append(kLineEnd);
        }
        text.append(stars);
    }
    return text.append(kLineEnd);
}
