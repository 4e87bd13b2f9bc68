#include "survey/commands/topics.h"

CommandTable MakeCommandTable()
{
    CommandTable table;
    AddObserverCommands(table);
    AddShotCommands(table);
    AddWindowCommands(table);
    return table;
}
