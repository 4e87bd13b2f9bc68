#include "processing/cmd_script.h"

#include "processing/processing_block.h"

#include <fmt/printf.h>

ScriptResult CCmdScript::Apply(ProcessingBlock& block)
{
    RemoveNullItems();
    const InPlaceScope inPlace(block);
    ScriptResult result;
    for (const auto& command : *this) {
        const ApplyResult outcome = command->Apply(block);
        if (outcome == ApplyResult::Disabled)
            continue;
        if (outcome != ApplyResult::Applied) {
            result.failed = true;
            break;
        }
        ++result.applied;
        block.sampleCount = block.outputSampleCount;
    }
    return result;
}

int CCmdScript::CountEnabled() const
{
    return static_cast<int>(
        std::ranges::count_if(*this, [](auto& command) { return command && command->GetEnable(); }));
}

std::string CCmdScript::GetSummaryText(int number) const
{
    const int enabled = CountEnabled();
    const std::string totals =
        fmt::sprintf("(Total Filters= %d: %d Enable , %d Disable)", GetCount(), enabled, GetCount() - enabled);
    if (number < 0)
        return fmt::sprintf("Script %s: %s", GetName(), totals);
    return fmt::sprintf("Script %3d: %s  %s", number, GetName(), totals);
}

ArchiveClassTable<CCmdScript> CCmdScript::ArchiveClasses()
{
    static const std::array classes = {ArchiveClass<CCmdScript>::Of<CCmdScript>("CCmdScript")};
    return classes;
}

std::string CCmdScriptArray::GetSummaryText(int number) const
{
    if (number < 0)
        return fmt::sprintf("Script List %s: (%d Script)", GetName(), GetCount());
    return fmt::sprintf("Script List %3d: %s (%d Script)", number, GetName(), GetCount());
}
