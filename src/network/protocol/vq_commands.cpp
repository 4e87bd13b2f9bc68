#include "network/protocol/vq_commands.h"

#include <algorithm>

std::span<const VqCommand> AllVqCommands()
{
#define VQ_LIST_COMMAND(name, ...) name,
    static constexpr VqCommand kCommands[] = {VQ_COMMAND_TABLE(VQ_LIST_COMMAND)};
#undef VQ_LIST_COMMAND
    return kCommands;
}

const VqCommand* FindVqCommand(VqGroup group, std::uint32_t sub)
{
    const auto commands = AllVqCommands();
    const auto found =
        std::ranges::find_if(commands, [&](const VqCommand& c) { return c.group == group && c.sub == sub; });
    return found == commands.end() ? nullptr : &*found;
}
