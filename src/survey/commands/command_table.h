#pragma once

#include "core/operator/command_id.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

class CLogDoc;

// What the frame does for each menu item, hot key and posted command. Each topic adds its own (topics.h):
//
//     table.Add(CommandId::AcqFilters, EditAcqFilters)
//         .Guard("CANNOT CHANGE ACQUISITION FILTER PARAMETERS WHILE ACQUIRING OR BUSY");
//     table.Add(CommandId::ShotGainStyle, [](CLogDoc& doc) { ... }).EnabledWhen([](CLogDoc& doc) { ... });
//
// Commands run only while a survey is open, and the parameters are published after each. A menu item without a command
// is disabled. The items' live texts, and which items a survey lacks, are in frame/menu_texts.h.
class CommandTable {
public:
    using Handler = std::function<void(CLogDoc&)>;
    using Condition = std::function<bool(CLogDoc&)>;

    struct Command {
        // Commands posted by other threads wait until this one has ended.
        Command& TalksToBoards()
        {
            talksToBoards = true;
            return *this;
        }
        // Runs only once the acquisition is idle; otherwise it is refused, silently if the text is empty. Implies
        // TalksToBoards.
        Command& Guard(std::string text)
        {
            refusal = std::move(text);
            return TalksToBoards();
        }
        // As Guard, but the refusal goes into the survey log rather than into a box that waits for the operator: for
        // a key that is pressed in a hurry, whose refusal must not pass unseen either.
        Command& LoggedGuard(std::string text)
        {
            logsRefusal = true;
            return Guard(std::move(text));
        }
        // Refused while the condition holds, with the text posted; before the guard waits for the acquisition.
        Command& RefusedWhen(Condition condition, std::string text)
        {
            refuseWhen = std::move(condition);
            refusalBeforeGuard = std::move(text);
            return *this;
        }
        Command& EnabledWhen(Condition condition)
        {
            enabled = std::move(condition);
            return *this;
        }
        Command& CheckedWhen(Condition condition)
        {
            checked = std::move(condition);
            return *this;
        }

        Handler run;
        bool talksToBoards = false;
        Condition refuseWhen;
        std::string refusalBeforeGuard;
        std::optional<std::string> refusal;
        bool logsRefusal = false;
        Condition enabled;
        Condition checked;
    };

    Command& Add(CommandId id, Handler run)
    {
        Command& command = m_commands[id] = {};
        command.run = std::move(run);
        return command;
    }

    // Null when there is none.
    const Command* Find(CommandId id) const
    {
        const auto found = m_commands.find(id);
        return found == m_commands.end() ? nullptr : &found->second;
    }

private:
    std::map<CommandId, Command> m_commands;
};
